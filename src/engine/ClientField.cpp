/*
 * Accepts a client field by address checks first, then by one pass over its dot-separated labels.
 */
#include "engine/ClientField.h"

#include "engine/FieldToolkit.h"

namespace tervane {

bool IsHostName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  size_t labels = 0, labelSize = 0;
  bool letterInLabel = false;
  // The extra step at the end closes the last label too, so "a.b." fails on an empty one.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (labelSize == 0 || labelSize > 63) return false;
      ++labels;
      // Leaving before the reset keeps letterInLabel for the last label, which the return tests.
      if (i == text.size()) break;
      labelSize = 0;
      letterInLabel = false;
      continue;
    }
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
    letterInLabel = letterInLabel || letter;
    ++labelSize;
  }
  return labels >= 2 && letterInLabel;
}

bool IsWellFormedClient(std::string_view field) {
  return !IsMalformedAddress(field) || IsIpv6Address(field) || IsHostName(field);
}

}  // namespace tervane
