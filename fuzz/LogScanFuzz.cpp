// Random bytes as a log: the count pass, the one-line-at-a-time reader and
// the block pipeline must agree on the lines and alerts, and nothing may fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/CheckedLines.h"
#include "engine/FieldToolkit.h"
#include "engine/LogReader.h"

namespace {

const tervane::LineChecker& Checker() {
  using tervane::LineList;
  // Built once on the first call and shared by later inputs; the lambda lets known be filled
  // before it is moved into the checker.
  static const tervane::LineChecker checker = [] {
    tervane::PathSet known;
    known.Insert("/a");
    return tervane::LineChecker(LineList({"index.html", "ab"}), std::move(known),
                                LineList({"../ Traversal", "%00 Null", "x Letter", "< Xss", "> Xss"}));
  }();
  return checker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  tervane::FieldMap map;
  map.request = data[0] % 4;
  // Kept from 1 to 64, so a zero byte still gives a usable size: 0 gives 1, 63 gives 64, 64 gives
  // 1 again.
  const size_t blockSize = 1 + data[1] % 64;
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  int64_t counted = tervane::CountLines(*tervane::LogInput::FromMemory(bytes));
  int64_t lines = 0;
  std::string alerts;
  tervane::LogReader reader(tervane::LogInput::FromMemory(bytes), 16);
  std::string_view line;
  while (reader.NextLine(line)) {
    ++lines;
    if (Checker().CheckLine(line, map).Fires())
      alerts += std::to_string(lines) + ":" + std::string(line) + "\n";
  }
  if (counted != lines) std::abort();

  int64_t piped = 0;
  std::string pipedAlerts;
  tervane::CheckedLines checked(tervane::LogInput::FromMemory(bytes), Checker(), map, 2, blockSize);
  while (const tervane::CheckedBlock* block = checked.Next()) {
    for (const auto& alert : block->alerts)
      pipedAlerts += std::to_string(piped + alert.line + 1) + ":" + std::string(alert.text) + "\n";
    piped += block->lineCount;
  }
  if (piped != lines || pipedAlerts != alerts) std::abort();

  tervane::LogReader physical(tervane::LogInput::FromMemory(bytes), 8);
  // Six calls whatever the input, so a log of fewer lines is also read on past its end.
  for (int i = 0; i < 6; ++i) (void)physical.ReadPhysicalLine();
  return 0;
}
