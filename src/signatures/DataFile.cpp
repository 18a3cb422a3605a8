/*
 * TDataFile walks a container record by record, from a file or from bytes in memory; ReadAt() and
 * DataLength() hide the difference from the rest. NextHeader() unscrambles and checks one header
 * and leaves pos_ at its payload, and the caller then reads the payload or adds DataSize to reach
 * the next record. Lookups share pos_ and length_ and reset both at the start, so one reader must
 * not serve two lookups at once.
 */
#include "signatures/DataFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace tervane {

namespace {

int32_t GetInt32(const char* p) {
  uint32_t v = 0;
  // Starts at the highest byte, so 12 01 00 00 (hex) becomes 0x112 = 274. The cast to unsigned
  // char keeps bytes above 0x7F from extending their sign into the upper bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<int32_t>(v);
}

void PutInt32(char* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string_view FieldText(const char (&field)[kEntryNameSize]) {
  size_t n = 0;
  while (n < kEntryNameSize && field[n] != '\0') ++n;
  // The view points into the header's own array and is valid only as long as that header.
  return std::string_view(field, n);
}

}  // namespace

std::string_view TEntryHeader::NameText() const { return FieldText(Name); }
std::string_view TEntryHeader::SecondNameText() const { return FieldText(SecondName); }

TEntryHeader TEntryHeader::Decode(const char* bytes) {
  TEntryHeader h;
  h.Tag = GetInt32(bytes);
  std::memcpy(h.Name, bytes + 4, kEntryNameSize);
  std::memcpy(h.SecondName, bytes + 40, kEntryNameSize);
  h.DataSize = GetInt32(bytes + 76);
  return h;
}

void TEntryHeader::Encode(char* bytes) const {
  PutInt32(bytes, Tag);
  std::memcpy(bytes + 4, Name, kEntryNameSize);
  std::memcpy(bytes + 40, SecondName, kEntryNameSize);
  PutInt32(bytes + 76, DataSize);
}

Error InvalidFileFormat() { return Error("Invalid file format."); }

void ScrambleBytes(char* buffer, size_t count, std::string_view key) {
  const size_t len = key.size();
  if (len == 0 || count == 0) return;
  if (len == 1) {
    for (size_t i = 0; i < count; ++i) buffer[i] ^= key[0];
    return;
  }
  // The key position restarts with every call, so a block must be passed whole: a payload
  // unscrambled in two pieces would come out wrong from the second piece on.
  size_t k = 0;
  for (size_t i = 1; i < count; ++i) {
    buffer[i] ^= key[k];
    if (++k == len) k = 0;
  }
}

TDataFile::TDataFile(const std::string& path, const std::string& defaultKey)
    : FKey(defaultKey), FFileName(path) {
  // Read-only on purpose: a container installed read-only must still load,
  // and reading never creates a file (a missing container is an error).
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw CannotOpenFile(path);
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    // A constructor that throws gets no destructor call, hence the close by hand.
    fd_ = -1;
    throw CannotOpenFile(path);
  }
}

TDataFile::TDataFile(ContainerBytes content, const std::string& defaultKey)
    : FKey(defaultKey), inMemory_(true), memory_(std::move(content.bytes)) {}

TDataFile::~TDataFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TDataFile::ScrambleBuffer(char* buffer, size_t count) const { ScrambleBytes(buffer, count, FKey); }

uint64_t TDataFile::DataLength() const {
  if (inMemory_) return memory_.size();
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw StreamReadError();
  return static_cast<uint64_t>(st.st_size);
}

size_t TDataFile::ReadAt(uint64_t offset, char* buffer, size_t count) const {
  if (inMemory_) {
    // Checked first so that the unsigned subtraction below cannot wrap.
    if (offset >= memory_.size()) return 0;
    size_t n = std::min<uint64_t>(count, memory_.size() - offset);
    std::memcpy(buffer, memory_.data() + offset, n);
    return n;
  }
  size_t done = 0;
  while (done < count) {
    // pread() may return fewer bytes than asked, so the loop goes on until count is reached or the
    // file ends. A short result therefore means the end of the data.
    ssize_t n = ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw StreamReadError();
    }
    if (n == 0) break;  // end of file
    done += static_cast<size_t>(n);
  }
  return done;
}

// The tag is checked before DataSize is used, since a wrong key garbles both. In the size test,
// the sign and pos_ > length_ come first, so the cast and the subtraction after them cannot wrap.
bool TDataFile::NextHeader(TEntryHeader& header) {
  char raw[kEntryHeaderSize];
  if (ReadAt(pos_, raw, sizeof raw) < sizeof raw) return false;
  ScrambleBuffer(raw, sizeof raw);
  header = TEntryHeader::Decode(raw);
  if (header.Tag != kEntryTag) throw Error(InvalidFileFormat().what(), FFileName);
  pos_ += kEntryHeaderSize;
  if (pos_ > length_) length_ = DataLength();  // the file grew since the lookup began
  // A payload that would run past the end, or backwards, can only come from
  // a damaged or foreign file; walking on would loop or deliver unread bytes.
  if (header.DataSize < 0 || pos_ > length_ || static_cast<uint64_t>(header.DataSize) > length_ - pos_)
    throw Error(InvalidFileFormat().what(), FFileName);
  return true;
}

bool TDataFile::FindEntry(std::string_view name, std::string_view secondName, TEntryHeader& header) {
  pos_ = 0;
  length_ = DataLength();
  TEntryHeader h;
  while (NextHeader(h)) {
    if (CompareText(h.NameText(), name) == 0 &&
        (secondName.empty() || CompareText(h.SecondNameText(), secondName) == 0)) {
      header = h;
      return true;
    }
    // Skips the payload: after a record at 0 with 100 payload bytes, pos_ goes from 80 to 180, the
    // next header.
    pos_ += static_cast<uint64_t>(h.DataSize);
  }
  return false;
}

int32_t TDataFile::ReadEntry(std::string_view name, std::string_view secondName, std::string& memoryStream) {
  TEntryHeader header;
  if (!FindEntry(name, secondName, header)) return -1;
  // Filled apart from memoryStream, so a failed read leaves the caller's string as it was. An
  // empty payload returns 0, which callers can tell from the -1 of a missing entry.
  std::string buffer(static_cast<size_t>(header.DataSize), '\0');
  // The file may have shrunk since the size was taken.
  if (ReadAt(pos_, buffer.data(), buffer.size()) != buffer.size())
    throw Error(InvalidFileFormat().what(), FFileName);
  ScrambleBuffer(buffer.data(), buffer.size());
  memoryStream = std::move(buffer);
  return header.DataSize;
}

void TDataFile::ReadEntryLines(std::string_view name, std::string_view secondName, LineList& list) {
  list.Clear();
  std::string payload;
  if (ReadEntry(name, secondName, payload) >= 0) list.LoadFromBytes(payload);
}

std::vector<TEntryHeader> TDataFile::Entries() {
  std::vector<TEntryHeader> headers;
  pos_ = 0;
  length_ = DataLength();
  TEntryHeader h;
  while (NextHeader(h)) {
    headers.push_back(h);
    pos_ += static_cast<uint64_t>(h.DataSize);
  }
  return headers;
}

}  // namespace tervane
