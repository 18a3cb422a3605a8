// Signature containers: the record file that carries the signature sets,
// and TDataFile, its reader.
//
// A container is a plain run of records, with no file header, trailer or
// index. A record is an 80-byte entry header followed directly by its payload
// of DataSize bytes. Header and payload are each scrambled as one block with
// the container's key (ScrambleBytes), which undoes itself, so the writer
// (DataFileWriter.h) and the reader share the routine. Integers are
// little-endian.
//
//   offset 0   4 bytes  Tag         always 274
//   offset 4  36 bytes  Name        up to the first NUL; 36 bytes = no NUL
//   offset 40 36 bytes  SecondName  same form ("ce" for every shipped entry)
//   offset 76  4 bytes  DataSize    signed payload length
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Text.h"

namespace tervane {

inline constexpr size_t kEntryHeaderSize = 80;
inline constexpr size_t kEntryNameSize = 36;
inline constexpr int32_t kEntryTag = 274;

// One entry header as it reads unscrambled.
struct TEntryHeader {
  int32_t Tag = kEntryTag;
  char Name[kEntryNameSize] = {};
  char SecondName[kEntryNameSize] = {};
  int32_t DataSize = 0;

  // Name and SecondName up to their first NUL (all 36 bytes when none).
  std::string_view NameText() const;
  std::string_view SecondNameText() const;

  // The 80 bytes of the header, unscrambled, and back.
  static TEntryHeader Decode(const char* bytes);
  void Encode(char* bytes) const;
};

// "Invalid file format.": a record that does not unscramble to the tag, or
// whose DataSize runs past the end of the file or is negative.
Error InvalidFileFormat();

// Scrambles or unscrambles count bytes in place as one block with key: with
// an empty key nothing changes; with a one-character key every byte is
// combined (exclusive or) with it; otherwise byte 0 stays and byte i (i >= 1)
// is combined with key[(i - 1) % key.size()]. Applying it twice restores
// the input.
void ScrambleBytes(char* buffer, size_t count, std::string_view key);

// Container bytes handed to the reader directly, without a file (tests, the
// fuzz target, tools that already hold the bytes).
struct ContainerBytes {
  std::string bytes;
};

// Reads one container. Construct it, set FKey, then look entries up any
// number of times in any order; each lookup starts at the beginning of the
// container. A failed lookup leaves the reader usable.
class TDataFile {
 public:
  // Opens the container at path for reading only; FKey starts as
  // defaultKey. Throws CannotOpenFile when it is missing, cannot be read or
  // is not a regular file. Never creates a file. The reading methods' errors
  // name the container in Error::File().
  TDataFile(const std::string& path, const std::string& defaultKey);
  // Reads the given bytes as a container; FFileName stays empty.
  TDataFile(ContainerBytes content, const std::string& defaultKey);
  ~TDataFile();
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  // The scrambling key; callers set it right after construction.
  std::string FKey;
  void SetKey(std::string key) { FKey = std::move(key); }
  const std::string& FileName() const { return FFileName; }

  // Finds the first record whose Name equals name and whose SecondName equals
  // secondName (an empty secondName matches any), both under CompareText.
  // True: header holds the record's header and the reader stands at its
  // payload. False: no such record before the end of the container (a
  // trailing piece shorter than a header counts as the end).
  // Throws InvalidFileFormat for a record with a wrong tag, a negative
  // DataSize or one longer than the rest of the file; StreamReadError when
  // the file cannot be read.
  bool FindEntry(std::string_view name, std::string_view secondName, TEntryHeader& header);

  // ScrambleBytes with FKey.
  void ScrambleBuffer(char* buffer, size_t count) const;

  // Replaces memoryStream by the unscrambled payload of the entry and returns
  // its DataSize; -1 when there is no such entry (memoryStream untouched).
  // Throws as FindEntry; also InvalidFileFormat when the payload cannot be
  // read in full.
  int32_t ReadEntry(std::string_view name, std::string_view secondName, std::string& memoryStream);

  // Empties list, then fills it with the lines of the entry's payload (see
  // SplitLines). A missing entry leaves the list empty. Throws as ReadEntry,
  // with the list already emptied.
  void ReadEntryLines(std::string_view name, std::string_view secondName, LineList& list);

  // The headers of all records in file order, checked as FindEntry checks
  // them. Throws as FindEntry.
  std::vector<TEntryHeader> Entries();

 private:
  // Reads up to count bytes at offset; fewer only at the end of the data.
  size_t ReadAt(uint64_t offset, char* buffer, size_t count) const;
  uint64_t DataLength() const;
  // Reads the header at pos_; false at the end. Checks the tag and DataSize.
  bool NextHeader(TEntryHeader& header);

  std::string FFileName;
  int fd_ = -1;
  bool inMemory_ = false;
  std::string memory_;
  uint64_t pos_ = 0;
  uint64_t length_ = 0;  // length of the data, taken at the start of a lookup
};

}  // namespace tervane
