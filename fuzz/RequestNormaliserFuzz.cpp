// Runs the request normaliser and the request-shape checks on random input:
// none may fail or hang, and the decoded form keeps its promises (never
// longer than the request, no upper-case letter, no "//", its alphabet as
// told; the form without backslashes equals it when there was none).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LineChecks.h"
#include "engine/RequestNormaliser.h"
#include "engine/RequestShape.h"
#include "engine/RuleAlphabet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static tervane::RequestNormaliser reused;
  const std::string_view decoded = reused.Normalise(text);
  if (decoded.size() > text.size()) std::abort();
  if (reused.Alphabet() != tervane::AlphabetOf(decoded)) std::abort();
  for (char c : decoded)
    if (c >= 'A' && c <= 'Z') std::abort();
  if (decoded.find("//") != std::string_view::npos) std::abort();
  if (tervane::NormaliseRequest(text) != decoded) std::abort();  // no state leaks between calls
  // The loose reading differs only where there was a backslash or an encoded "+".
  static tervane::RequestNormaliser loose(tervane::RequestNormaliser::Reading::kLoose);
  const std::string_view looseForm = loose.Normalise(text);
  if (looseForm.size() > text.size()) std::abort();
  if (!reused.LooseReadingDiffers() && looseForm != tervane::NormaliseRequest(text)) std::abort();

  const size_t space = text.find(' ');
  const std::string_view method = text.substr(0, space);
  const std::string_view request =
      space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  (void)tervane::ClassifyRequestShape(method, request);
  static const std::vector<std::string> names = {"index.html", "default.htm"};
  (void)tervane::IsDefaultDocumentRequest(text, names);
  return 0;
}
