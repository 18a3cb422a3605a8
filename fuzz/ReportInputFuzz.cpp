// The analysis's readers of user text on random input: allow-list files,
// log times, address blocks and the status and source lists of the filters.
// Bad input may only ever be an Error, never a crash or a hang; what reads
// must hold together.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Text.h"
#include "report/AlertFilter.h"
#include "report/AllowList.h"
#include "report/LogTime.h"

using namespace tervane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)report::AllowList::Parse(text, "fuzz.cfg");
  } catch (const Error&) {
  }
  if (std::optional<report::Instant> t = report::ParseLogTime(text)) {
    // A time that reads formats to a text that reads back to it.
    if (report::ParseLogTime(report::FormatUtc(*t)) != t) __builtin_trap();
  }
  if (std::optional<report::AddressRange> range = report::AddressRange::TryParse(text))
    (void)range->Contains(text);
  report::AlertFilter filter;
  try {
    report::ParseStatusList(text, filter);
  } catch (const Error&) {
  }
  try {
    report::ParseSourceList(text, filter);
  } catch (const Error&) {
  }
  return 0;
}
