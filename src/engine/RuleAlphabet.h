// Which expression rules can match a request of a given alphabet. Most
// requests of a log, decoded, hold nothing but letters, digits and
// "/._-?=&,:"; nearly all the rest add only spaces and a few other bytes
// that ordinary queries carry. Most rules cannot match such texts, because
// every match holds a quote, a bracket, a semicolon or another byte outside
// them. Running only the rules that can match on those requests gives the
// same answers for much less work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

// The alphabets a text is classed by, each holding the one before:
//  kPlain:  letters, digits and "/._-?=&,:" (letters of either case: the
//           rules ignore letter case);
//  kCommon: also the space and "!#%*+@[]^|~", and the bytes from 0x80 up
//           (UTF-8 text);
//  kAny:    every byte.
enum class TextAlphabet : uint8_t { kPlain, kCommon, kAny };

// The narrowest alphabet that holds byte c.
constexpr TextAlphabet AlphabetOfByte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return TextAlphabet::kPlain;
  if (std::string_view("/._-?=&,:").find(static_cast<char>(c)) != std::string_view::npos && c != 0)
    return TextAlphabet::kPlain;
  if (c >= 0x80 ||
      (std::string_view(" !#%*+@[]^|~").find(static_cast<char>(c)) != std::string_view::npos && c != 0))
    return TextAlphabet::kCommon;
  return TextAlphabet::kAny;
}

// The narrowest alphabet that holds every byte of text.
TextAlphabet AlphabetOf(std::string_view text);

// True when text holds only the plain bytes.
inline bool IsPlainText(std::string_view text) { return AlphabetOf(text) == TextAlphabet::kPlain; }

// True when every text that expression (Hyperscan syntax, matched without
// regard to letter case) matches holds at least one byte outside alphabet,
// so that the expression never matches a text of that alphabet.
// Conservative: an expression it cannot read through counts as one that may
// match (false).
bool NeedsByteOutside(std::string_view expression, TextAlphabet alphabet);

// expression rewritten for the texts of alphabet: it matches exactly the
// texts of alphabet that expression matches, without the parts that only
// bytes outside alphabet could match (on texts without white space,
// "&\s*(id|ls)(\s|$)" is "&(id|ls)$", which the library scans for far more
// cheaply). No value when no text of alphabet matches; expression itself
// when it cannot be read through, and then *unread (when given) is set: the
// expression as written may answer otherwise on a text ended by a line end
// or joined to others ("\z", a flag group).
std::optional<std::string> ForAlphabet(std::string_view expression, TextAlphabet alphabet,
                                       bool* unread = nullptr);

// The top-level alternatives of expression ("a|b(c|d)" gives "a" and
// "b(c|d)"), each matching what it matches within the whole; the whole
// expression alone when it has one, or when it cannot be read through.
std::vector<std::string_view> TopLevelAlternatives(std::string_view expression);

}  // namespace tervane
