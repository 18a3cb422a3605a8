#include "engine/FieldToolkit.h"

#include <arpa/inet.h>

#include <string>

namespace tervane {

std::string_view ExtractFieldView(std::string_view text, char delimiter, uint8_t n) {
  if (n == 0 || text.empty()) return {};
  std::string_view rest = text;
  for (unsigned counter = 1;; ++counter) {
    size_t pos = rest.find(delimiter);
    if (pos == std::string_view::npos) return counter == n ? rest : std::string_view{};
    if (counter == n) return rest.substr(0, pos);
    rest.remove_prefix(pos + 1);
  }
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
  std::string result(text);
  if (pattern.empty()) return result;
  if (replacement.find(pattern) != std::string_view::npos) {
    // Restarting from the front would never end; one left-to-right pass instead.
    std::string out;
    size_t from = 0;
    for (size_t pos; (pos = result.find(pattern, from)) != std::string::npos; from = pos + pattern.size()) {
      out.append(result, from, pos - from);
      out += replacement;
    }
    out.append(result, from, std::string::npos);
    return out;
  }
  // A new occurrence can only start where the replacement changed the text,
  // no earlier than pattern.size() - 1 bytes before it: the text in front held
  // no occurrence, so searching from there equals searching from the start.
  // A replacement longer than the pattern can make the text grow without
  // end in effect ("ab" by "bba" doubles at every step): past this size the
  // text is returned as it stands.
  const size_t limit = 16 * text.size() + 4096;
  size_t from = 0;
  for (size_t pos; (pos = result.find(pattern, from)) != std::string::npos;) {
    if (replacement.size() > pattern.size() && result.size() + replacement.size() - pattern.size() > limit)
      break;
    result.replace(pos, pattern.size(), replacement);
    from = pos >= pattern.size() - 1 ? pos - (pattern.size() - 1) : 0;
  }
  return result;
}

std::string HexEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    out[2 * i] = kDigits[b >> 4];
    out[2 * i + 1] = kDigits[b & 15];
  }
  return out;
}

bool IsMalformedAddress(std::string_view text) {
  int dots = 0;
  for (char c : text) {
    if (c == '.')
      ++dots;
    else if (c < '0' || c > '9')
      return true;
  }
  if (dots != 3) return true;
  size_t start = 0;
  for (int group = 1; group <= 4; ++group) {
    size_t end = group < 4 ? text.find('.', start) : text.size();
    std::string_view digits = text.substr(start, end - start);
    if (digits.empty() || (group < 4 && digits.size() > 3)) return true;
    // Value above 255 however long: strip leading zeros, then compare.
    size_t first = digits.find_first_not_of('0');
    std::string_view significant =
        first == std::string_view::npos ? std::string_view{} : digits.substr(first);
    if (significant.size() > 3 || (significant.size() == 3 && significant > "255")) return true;
    bool zero = significant.empty();
    if (digits[0] == '0' && (group == 1 || !zero)) return true;
    start = end + 1;
  }
  return false;
}

bool IsIpv6Address(std::string_view text) {
  if (text.empty() || text.size() > 45 || text.find(':') == std::string_view::npos) return false;
  std::string copy(text);
  if (copy.find('\0') != std::string::npos) return false;
  unsigned char buffer[16];
  return inet_pton(AF_INET6, copy.c_str(), buffer) == 1;
}

}  // namespace tervane
