// Text field toolkit: the four pure text operations the scan, the signature
// loaders and the profile list take texts apart with. None keeps state or
// raises an error, whatever the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tervane {

// Field number n (counted from 1) of text split at delimiter; a text with k
// delimiters has k + 1 fields. The empty text for n = 0, for a missing field
// and for the empty text. The delimiter is matched byte-exact.
std::string_view ExtractFieldView(std::string_view text, char delimiter, uint8_t n);
inline std::string ExtractField(std::string_view text, char delimiter, uint8_t n) {
  return std::string(ExtractFieldView(text, delimiter, n));
}

// Replaces every occurrence of pattern, restarting the search at the start of
// the changed text after each replacement, so the result holds no occurrence.
// An empty pattern leaves the text unchanged. A replacement that contains the
// pattern would never end: it is applied in one left-to-right pass instead.
// A replacement longer than the pattern stops growing the text at 16 times
// its size (plus 4 KiB). The system itself only removes texts.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

// Two upper-case hexadecimal digits per byte: "/a" gives "2F61".
std::string HexEncode(std::string_view text);

// True unless text is a well-formed dotted IPv4 address under the rules of
// the format check: digits and exactly three dots; groups 1-3 of 1 to 3
// digits, group 4 of any length; no group above 255; group 1 without a
// leading "0"; groups 2-4 with a leading "0" only when their value is 0.
bool IsMalformedAddress(std::string_view text);

// True when text is a well-formed IPv6 address (with an optional embedded
// dotted IPv4 tail), as inet_pton accepts it.
bool IsIpv6Address(std::string_view text);

}  // namespace tervane
