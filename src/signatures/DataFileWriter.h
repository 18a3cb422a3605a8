// The container writer: lays records out in the form TDataFile reads
// (DataFile.h) and scrambles each header and each payload with the same
// routine. Used by the container tool and by tests that build fixtures.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "signatures/DataFile.h"

namespace tervane {

class TDataFileWriter {
 public:
  explicit TDataFileWriter(std::string key) : key_(std::move(key)) {}

  // Appends a record. Throws Error when name or secondName is longer than
  // 36 bytes or holds a NUL byte (the reader could never find it), or when
  // the payload is longer than 2^31 - 1 bytes.
  void Add(std::string_view name, std::string_view secondName, std::string_view payload);

  // Appends a record exactly as given, unchecked (for damaged fixtures: any
  // tag, any DataSize). The payload is written as it is, scrambled.
  void AddRaw(const TEntryHeader& header, std::string_view payload);

  size_t Count() const { return records_.size(); }

  // The whole container, scrambled with the key.
  std::string Bytes() const;

  // Writes Bytes() to out. Throws StreamWriteError when the stream fails.
  void WriteTo(std::ostream& out) const;

  // Writes the container to a temporary file beside path, then renames it
  // over path, so a failure leaves an existing container as it was.
  // Throws CannotCreateFile(path) or StreamWriteError.
  void SaveToFile(const std::string& path) const;

 private:
  struct Record {
    TEntryHeader header;
    std::string payload;
  };
  std::string key_;
  std::vector<Record> records_;
};

}  // namespace tervane
