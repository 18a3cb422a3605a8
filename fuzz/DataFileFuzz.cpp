// Runs the container reader on random bytes with a random key and random
// lookups: it may report "Invalid file format." but must never crash, hang,
// read past the end of the data or deliver more bytes than the data holds.
//
// Input: byte 0 = key length (mod 32), then the key, then byte n = number of
// lookups (mod 8), each a length byte (mod 40) and that many name bytes,
// second names alternating between empty, "ce" and the name itself; the rest
// is the container.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "signatures/DataFile.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(reinterpret_cast<const char*>(data)), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? static_cast<uint8_t>(data_[pos_++]) : 0; }
  std::string Text(size_t n) {
    n = std::min(n, size_ - pos_);
    std::string s(data_ + pos_, n);
    pos_ += n;
    return s;
  }
  std::string Rest() { return Text(size_ - pos_); }

 private:
  const char* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const std::string key = in.Text(in.Byte() % 32);
  std::vector<std::string> names;
  for (int n = in.Byte() % 8; n > 0; --n) names.push_back(in.Text(in.Byte() % 40));
  const std::string container = in.Rest();

  tervane::TDataFile reader(tervane::ContainerBytes{container}, "");
  reader.SetKey(key);
  try {
    for (const tervane::TEntryHeader& h : reader.Entries())
      if (h.DataSize < 0 || static_cast<size_t>(h.DataSize) > container.size()) std::abort();
  } catch (const tervane::Error&) {
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string second = i % 3 == 0 ? "" : i % 3 == 1 ? "ce" : names[i];
    try {
      std::string payload;
      int32_t n = reader.ReadEntry(names[i], second, payload);
      if (n >= 0 && (payload.size() != static_cast<size_t>(n) || payload.size() + 80 > container.size()))
        std::abort();
      if (n < 0 && !payload.empty()) std::abort();
      tervane::LineList lines;
      reader.ReadEntryLines(names[i], second, lines);
    } catch (const tervane::Error&) {
    }
  }
  return 0;
}
