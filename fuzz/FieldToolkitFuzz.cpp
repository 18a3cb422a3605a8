// Runs the text field toolkit on random input: none of it may fail or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/FieldToolkit.h"
#include "engine/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char delimiter = static_cast<char>(data[0]);
  const uint8_t field = data[1];
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  (void)tervane::ExtractFieldView(text, delimiter, field);
  (void)tervane::HexEncode(text);
  (void)tervane::IsMalformedAddress(text);
  (void)tervane::IsIpv6Address(text);
  // Split the rest into text, pattern and replacement at the first two NULs.
  size_t a = text.find('\0');
  size_t b = a == std::string_view::npos ? a : text.find('\0', a + 1);
  if (b != std::string_view::npos && text.size() < 4096) {
    std::string result =
        tervane::ReplaceAll(text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1));
    (void)result;
  }
  (void)tervane::SplitLines(text);
  (void)tervane::CompareText(text.substr(0, text.size() / 2), text.substr(text.size() / 2));
  try {
    (void)tervane::StrToInt(text);
  } catch (const tervane::Error&) {
  }
  return 0;
}
