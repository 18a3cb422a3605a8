// Random bytes as a log cut at random points: the lines of the ranges, put
// together in order (none after a range that met a Ctrl-Z), must be exactly
// the lines of one reading of the whole log.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/LogRange.h"

namespace {

std::vector<std::string> Lines(tervane::LogReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextLine(line)) lines.emplace_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  const auto length = static_cast<int64_t>(bytes.size());
  std::vector<int64_t> cuts{0};
  for (int i = 0; i < 3; ++i) cuts.push_back(length ? data[i] % (length + 1) : 0);
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(length);

  static int fd = memfd_create("log", 0);
  if (ftruncate(fd, 0) != 0 ||
      pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  tervane::LogReader whole(tervane::LogInput::FromMemory(bytes), 16);
  const std::vector<std::string> expected = Lines(whole);
  std::vector<std::string> pieced;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    tervane::LogReader reader(tervane::OpenLogRange(path, tervane::LogRange{cuts[i], cuts[i + 1]}), 16);
    for (std::string& line : Lines(reader)) pieced.push_back(std::move(line));
  }
  if (pieced != expected) std::abort();
  return 0;
}
