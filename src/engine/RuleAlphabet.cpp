#include "engine/RuleAlphabet.h"

#include <cctype>
#include <cstdint>

namespace tervane {

namespace {

struct AlphabetTable {
  TextAlphabet of[256];
  constexpr AlphabetTable() : of() {
    for (int c = 0; c < 256; ++c) of[c] = TextAlphabet::kAny;
    for (int c = 0x80; c < 256; ++c) of[c] = TextAlphabet::kCommon;
    for (unsigned char c : std::string_view(" !#%*+@[]^|~")) of[c] = TextAlphabet::kCommon;
    for (int c = 'a'; c <= 'z'; ++c) of[c] = of[c - 32] = TextAlphabet::kPlain;
    for (int c = '0'; c <= '9'; ++c) of[c] = TextAlphabet::kPlain;
    for (unsigned char c : std::string_view("/._-?=&,:")) of[c] = TextAlphabet::kPlain;
  }
};
constexpr AlphabetTable kAlphabet;

bool InAlphabet(unsigned char c, TextAlphabet alphabet) { return kAlphabet.of[c] <= alphabet; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A recursive reader of the expression. Each Read... returns whether every
// text the part matches holds a non-plain byte ("needs"); on anything it
// does not know it gives up (ok_ = false) and the answer becomes false.
class Reader {
 public:
  Reader(std::string_view re, TextAlphabet alphabet) : re_(re), alphabet_(alphabet) {}

  bool Needs() {
    const bool needs = ReadAlternation();
    return ok_ && pos_ == re_.size() && needs;
  }

 private:
  bool AtEnd() const { return pos_ >= re_.size(); }

  // alternative ("|" alternative)*: needs when every alternative needs.
  bool ReadAlternation() {
    bool all = ReadSequence();
    while (ok_ && !AtEnd() && re_[pos_] == '|') {
      ++pos_;
      all = ReadSequence() && all;
    }
    return all;
  }

  // atom quantifier?, up to "|" or ")": needs when a required atom needs.
  bool ReadSequence() {
    bool any = false;
    while (ok_ && !AtEnd() && re_[pos_] != '|' && re_[pos_] != ')') {
      const bool atom = ReadAtom();
      const bool required = ReadQuantifier();
      any = any || (atom && required);
    }
    return any;
  }

  // Reads a quantifier if one follows; returns whether the atom must occur.
  bool ReadQuantifier() {
    if (AtEnd()) return true;
    bool required = true;
    const char c = re_[pos_];
    if (c == '?' || c == '*') {
      required = false;
      ++pos_;
    } else if (c == '+') {
      ++pos_;
    } else if (c == '{') {
      size_t end = re_.find('}', pos_);
      if (end == std::string_view::npos) return ok_ = false;
      std::string_view body = re_.substr(pos_ + 1, end - pos_ - 1);
      if (body.empty() || !std::isdigit(static_cast<unsigned char>(body[0]))) return ok_ = false;
      size_t i = 0;
      uint64_t least = 0;
      while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])) && least < 100000)
        least = least * 10 + static_cast<uint64_t>(body[i++] - '0');
      required = least > 0;
      pos_ = end + 1;
    } else {
      return true;
    }
    if (!AtEnd() && (re_[pos_] == '?' || re_[pos_] == '+')) ++pos_;  // lazy or possessive
    return required;
  }

  bool ReadAtom() {
    const char c = re_[pos_++];
    switch (c) {
      case '(': {
        if (!AtEnd() && re_[pos_] == '?') {
          // "(?:" groups; flag groups and anything else are not read.
          if (pos_ + 1 < re_.size() && re_[pos_ + 1] == ':') {
            pos_ += 2;
          } else {
            ok_ = false;
            return false;
          }
        }
        const bool needs = ReadAlternation();
        if (AtEnd() || re_[pos_] != ')') {
          ok_ = false;
          return false;
        }
        ++pos_;
        return needs;
      }
      case '[':
        return ReadClass();
      case '\\':
        return ReadEscape(false);
      case '.':
      case '^':
      case '$':
        return false;
      case '*':
      case '+':
      case '?':
      case '{':
        ok_ = false;  // a quantifier with nothing before it
        return false;
      default:
        return !IsPlainByte(static_cast<unsigned char>(c));
    }
  }

  // After a backslash. Returns whether the escape only ever matches
  // non-plain bytes; zero-width escapes match none and count as false.
  bool ReadEscape(bool inClass) {
    if (AtEnd()) return ok_ = false;
    const char c = re_[pos_++];
    switch (c) {
      case 's':
        return !IsPlainByte(' ');  // the other white space bytes are in no narrower alphabet
      case 'n':
      case 'r':
      case 't':
      case 'f':
      case 'v':
      case '0':
        return true;
      case 'x': {
        if (pos_ + 1 >= re_.size() || HexValue(re_[pos_]) < 0 || HexValue(re_[pos_ + 1]) < 0)
          return ok_ = false;
        const int value = HexValue(re_[pos_]) * 16 + HexValue(re_[pos_ + 1]);
        pos_ += 2;
        return !IsPlainByte(static_cast<unsigned char>(value));
      }
      case 'b':
        if (inClass) ok_ = false;
        return false;
      case 'B':
      case 'd':
      case 'w':
      case 'D':
      case 'W':
      case 'S':
        return false;
      default:
        if (std::isalnum(static_cast<unsigned char>(c))) return ok_ = false;  // an escape not read here
        return !IsPlainByte(static_cast<unsigned char>(c));
    }
  }

  // A bracket class: needs when none of its members is plain.
  bool ReadClass() {
    if (!AtEnd() && re_[pos_] == '^') {
      // A negated class may match plain bytes; read it through and say so.
      ++pos_;
      SkipClass();
      return false;
    }
    bool allSpecial = true;
    bool first = true;
    while (ok_ && !AtEnd() && (re_[pos_] != ']' || first)) {
      first = false;
      unsigned char low;
      if (re_[pos_] == '\\') {
        if (pos_ + 1 >= re_.size()) return ok_ = false;
        const char e = re_[pos_ + 1];
        if (e == 'x') {
          if (pos_ + 3 >= re_.size() || HexValue(re_[pos_ + 2]) < 0 || HexValue(re_[pos_ + 3]) < 0)
            return ok_ = false;
          low = static_cast<unsigned char>(HexValue(re_[pos_ + 2]) * 16 + HexValue(re_[pos_ + 3]));
          pos_ += 4;
        } else if (std::isalnum(static_cast<unsigned char>(e))) {
          // Class escapes: the control bytes are never plain, \s only where the space
          // is not; \d \w \W \S \D may be.
          const bool special = (e == 's' && !IsPlainByte(' ')) || e == 'n' || e == 'r' || e == 't' ||
                               e == 'f' || e == 'v' || e == '0';
          if (!special && e != 's' && e != 'd' && e != 'w' && e != 'W' && e != 'S' && e != 'D')
            return ok_ = false;
          pos_ += 2;
          allSpecial = allSpecial && special;
          continue;
        } else {
          low = static_cast<unsigned char>(e);
          pos_ += 2;
        }
      } else {
        low = static_cast<unsigned char>(re_[pos_++]);
      }
      unsigned char high = low;
      if (pos_ + 1 < re_.size() && re_[pos_] == '-' && re_[pos_ + 1] != ']') {
        ++pos_;
        if (re_[pos_] == '\\') return ok_ = false;
        high = static_cast<unsigned char>(re_[pos_++]);
        if (high < low) return ok_ = false;
      }
      for (unsigned v = low; v <= high; ++v)
        if (IsPlainByte(static_cast<unsigned char>(v))) allSpecial = false;
    }
    if (AtEnd()) return ok_ = false;
    ++pos_;  // "]"
    return allSpecial;
  }

  void SkipClass() {
    bool first = true;
    while (!AtEnd() && (re_[pos_] != ']' || first)) {
      first = false;
      if (re_[pos_] == '\\') ++pos_;
      ++pos_;
    }
    if (AtEnd()) {
      ok_ = false;
      return;
    }
    ++pos_;
  }

  bool IsPlainByte(unsigned char c) const { return InAlphabet(c, alphabet_); }

  std::string_view re_;
  TextAlphabet alphabet_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

TextAlphabet AlphabetOf(std::string_view text) {
  TextAlphabet widest = TextAlphabet::kPlain;
  for (char c : text) {
    const TextAlphabet of = kAlphabet.of[static_cast<unsigned char>(c)];
    if (of > widest) {
      widest = of;
      if (widest == TextAlphabet::kAny) break;
    }
  }
  return widest;
}

bool NeedsByteOutside(std::string_view expression, TextAlphabet alphabet) {
  return Reader(expression, alphabet).Needs();
}

std::vector<std::string_view> TopLevelAlternatives(std::string_view expression) {
  std::vector<std::string_view> parts;
  int depth = 0;
  bool inClass = false;
  size_t start = 0;
  for (size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '\\') {
      ++i;  // the escaped byte (or the first of \xHH) is never a separator
    } else if (inClass) {
      // "]" right after "[" or "[^" is a member, not the end
      if (c == ']' && !(expression[i - 1] == '[' || (expression[i - 1] == '^' && expression[i - 2] == '[')))
        inClass = false;
    } else if (c == '[') {
      inClass = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return {expression};
    } else if (c == '|' && depth == 0) {
      parts.push_back(expression.substr(start, i - start));
      start = i + 1;
    }
  }
  if (depth != 0 || inClass) return {expression};
  parts.push_back(expression.substr(start));
  for (std::string_view part : parts)
    if (part.empty()) return {expression};  // an empty alternative matches the empty text
  return parts;
}

}  // namespace tervane
