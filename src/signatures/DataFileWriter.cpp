/*
 * Records are kept unscrambled in the order they were added, and Bytes() encodes and scrambles
 * them into one container image. WriteTo() and SaveToFile() both build that full image before any
 * output starts. Add() checks what it is given, while AddRaw() stores a header as it stands, even
 * one whose tag or DataSize the reader would reject.
 */
#include "signatures/DataFileWriter.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>

namespace tervane {

namespace {

void CheckName(std::string_view what, std::string_view name) {
  if (name.size() > kEntryNameSize)
    throw Error("The " + std::string(what) + " '" + std::string(name) + "' is longer than 36 bytes");
  // The reader ends a name at its first NUL, so a name holding one would come back shortened.
  // Exactly 36 bytes is allowed and leaves no NUL in the field.
  if (name.find('\0') != std::string_view::npos)
    throw Error("The " + std::string(what) + " '" + std::string(name.substr(0, name.find('\0'))) +
                "' holds a NUL byte");
}

}  // namespace

void TDataFileWriter::Add(std::string_view name, std::string_view secondName, std::string_view payload) {
  CheckName("entry name", name);
  CheckName("second name", secondName);
  if (payload.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw Error("The entry '" + std::string(name) + "' is larger than 2 GiB");
  // The name fields start zeroed, so copying a shorter name leaves it ended by NULs.
  TEntryHeader header;
  std::memcpy(header.Name, name.data(), name.size());
  std::memcpy(header.SecondName, secondName.data(), secondName.size());
  header.DataSize = static_cast<int32_t>(payload.size());
  records_.push_back({header, std::string(payload)});
}

void TDataFileWriter::AddRaw(const TEntryHeader& header, std::string_view payload) {
  records_.push_back({header, std::string(payload)});
}

std::string TDataFileWriter::Bytes() const {
  std::string out;
  size_t total = 0;
  for (const Record& r : records_) total += kEntryHeaderSize + r.payload.size();
  out.reserve(total);
  for (const Record& r : records_) {
    char raw[kEntryHeaderSize];
    r.header.Encode(raw);
    // Header and payload are scrambled in separate calls because the key restarts for each block,
    // as the reader expects.
    ScrambleBytes(raw, sizeof raw, key_);
    out.append(raw, sizeof raw);
    size_t start = out.size();
    out += r.payload;
    ScrambleBytes(out.data() + start, r.payload.size(), key_);
  }
  return out;
}

void TDataFileWriter::WriteTo(std::ostream& out) const {
  const std::string bytes = Bytes();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out errors that the stream's buffer would still hide.
  out.flush();
  if (!out) throw StreamWriteError();
}

void TDataFileWriter::SaveToFile(const std::string& path) const { ReplaceFile(path, Bytes()); }

}  // namespace tervane
