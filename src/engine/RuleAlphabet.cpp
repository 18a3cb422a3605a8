#include "engine/RuleAlphabet.h"

#include <bitset>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "engine/Text.h"

namespace tervane {

namespace {

struct AlphabetTable {
  TextAlphabet of[256];
  constexpr AlphabetTable() : of() {
    for (int c = 0; c < 256; ++c) of[c] = AlphabetOfByte(static_cast<unsigned char>(c));
  }
};
constexpr AlphabetTable kAlphabet;

bool InAlphabet(unsigned char c, TextAlphabet alphabet) { return kAlphabet.of[c] <= alphabet; }

// A part of an expression as texts of one alphabet see it: whether any
// such text can match it, and the expression of it that matches the same
// texts of the alphabet, without the atoms only other bytes could match.
struct Part {
  bool possible = true;
  std::string text;
};

// A recursive reader of the expression that rewrites it for one alphabet:
// an atom that can match no byte of the alphabet makes its sequence
// impossible where it is required, and is left out where it may occur zero
// times ("\s*" before a word, on texts without white space); an impossible
// alternative is left out. On anything it does not know it gives up (ok_ =
// false), and the expression stands as it is.
class Specialiser {
 public:
  Specialiser(std::string_view re, TextAlphabet alphabet) : re_(re), alphabet_(alphabet) {}

  std::optional<std::string> Run(bool* unread) {
    Part whole = ReadAlternation();
    if (!ok_ || pos_ != re_.size()) {
      if (unread) *unread = true;
      return std::string(re_);
    }
    if (!whole.possible) return std::nullopt;
    return std::move(whole.text);
  }

 private:
  bool AtEnd() const { return pos_ >= re_.size(); }

  // alternative ("|" alternative)*: possible when one alternative is.
  Part ReadAlternation() {
    Part out{false, {}};
    for (;;) {
      Part alternative = ReadSequence();
      if (alternative.possible) {
        if (out.possible) out.text += '|';
        out.text += alternative.text;
        out.possible = true;
      }
      if (!ok_ || AtEnd() || re_[pos_] != '|') return out;
      ++pos_;
    }
  }

  // atom quantifier?, up to "|" or ")": impossible when a required atom is.
  Part ReadSequence() {
    Part out;
    while (ok_ && !AtEnd() && re_[pos_] != '|' && re_[pos_] != ')') {
      const Part atom = ReadAtom();
      const size_t quantifier = pos_;
      const bool required = ReadQuantifier();
      if (atom.possible) {
        out.text += atom.text;
        out.text += re_.substr(quantifier, pos_ - quantifier);
      } else if (required) {
        out.possible = false;
      }
    }
    return out;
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

  Part ReadAtom() {
    const size_t start = pos_;
    const char c = re_[pos_++];
    auto asWritten = [&](bool possible) {
      return Part{possible, std::string(re_.substr(start, pos_ - start))};
    };
    switch (c) {
      case '(': {
        std::string open = "(";
        if (!AtEnd() && re_[pos_] == '?') {
          // "(?:" groups; flag groups and anything else are not read.
          if (pos_ + 1 < re_.size() && re_[pos_ + 1] == ':') {
            pos_ += 2;
            open = "(?:";
          } else {
            ok_ = false;
            return {};
          }
        }
        Part inner = ReadAlternation();
        if (AtEnd() || re_[pos_] != ')') {
          ok_ = false;
          return {};
        }
        ++pos_;
        return {inner.possible, open + inner.text + ")"};
      }
      case '[': {
        // A class of which the alphabet holds one byte is that byte: a
        // literal the library can look for ("[;|&`]" before a command word,
        // on plain texts, is "&").
        const int only = ReadClass();
        if (only == kNoByte) return {false, {}};
        if (only >= 0) return {true, Literal(only)};
        // Otherwise the bytes of the alphabet it holds, and no others: not
        // the line end, which a negated class or "\s" holds too. Texts are
        // joined by line ends, and a run of "[^&/]*" that may cross them
        // keeps the library's automaton busy from one text into the next.
        return {true, ClassText(classInside_)};
      }
      case '\\': {
        const bool possible = ReadEscape(false);
        // "\s" on texts whose only white space is the space
        if (possible && re_[start + 1] == 's' && !InAlphabet('\t')) return {true, "\\x20"};
        // Without the line end, as for a negated class
        if (possible && re_[start + 1] == 'W') return {true, "[^\\w\\n]"};
        if (possible && re_[start + 1] == 'D') return {true, "[^\\d\\n]"};
        // The ends of the text: a text of a narrow alphabet holds no line
        // end, and in the joined form each text ends with one.
        if (re_[start + 1] == 'A') return {true, "^"};
        if (re_[start + 1] == 'z' || re_[start + 1] == 'Z') return {true, "$"};
        return asWritten(possible);
      }
      case '.':
      case '^':
      case '$':
        return asWritten(true);
      case '*':
      case '+':
      case '?':
      case '{':
        ok_ = false;  // a quantifier with nothing before it
        return {};
      default:
        return asWritten(InAlphabet(static_cast<unsigned char>(c)));
    }
  }

  // After a backslash. Returns whether the escape can match a byte of the
  // alphabet (zero-width escapes count as possible).
  bool ReadEscape(bool inClass) {
    if (AtEnd()) return ok_ = false;
    const char c = re_[pos_++];
    switch (c) {
      case 's':
        return InAlphabet(' ');  // the other white space bytes are in no narrower alphabet
      case 'n':
      case 'r':
      case 't':
      case 'f':
      case 'v':
      case '0':
        return false;
      case 'x': {
        if (pos_ + 1 >= re_.size() || HexDigitValue(re_[pos_]) < 0 || HexDigitValue(re_[pos_ + 1]) < 0)
          return ok_ = false;
        const int value = HexDigitValue(re_[pos_]) * 16 + HexDigitValue(re_[pos_ + 1]);
        pos_ += 2;
        return InAlphabet(static_cast<unsigned char>(value));
      }
      case 'b':
      case 'A':
      case 'z':
      case 'Z':
        if (inClass) ok_ = false;
        return true;
      case 'B':
      case 'd':
      case 'w':
      case 'D':
      case 'W':
      case 'S':
        return true;
      default:
        if (std::isalnum(static_cast<unsigned char>(c))) return !(ok_ = false);  // an escape not read here
        return InAlphabet(static_cast<unsigned char>(c));
    }
  }

  // A bracket class: the one byte of the alphabet it matches (letters
  // counted once for both cases), kNoByte when it matches none, kSeveral
  // when it matches more (a negated class counts as several).
  static constexpr int kSeveral = -1, kNoByte = -2;
  int ReadClass() {
    const bool negated = !AtEnd() && re_[pos_] == '^';
    if (negated) ++pos_;
    std::bitset<256> members;
    bool first = true;
    while (ok_ && !AtEnd() && (re_[pos_] != ']' || first)) {
      first = false;
      if (re_[pos_] == '\\' && pos_ + 1 < re_.size() && re_[pos_ + 1] != 'x' &&
          std::isalnum(static_cast<unsigned char>(re_[pos_ + 1]))) {
        std::bitset<256> set;
        if (!ClassEscape(re_[pos_ + 1], set)) return Fail();
        members |= set;
        pos_ += 2;
        continue;
      }
      // A named class ("[[:alpha:]]") or a collating element is not read here.
      if (re_[pos_] == '[' && pos_ + 1 < re_.size() &&
          std::string_view(":.=").find(re_[pos_ + 1]) != std::string_view::npos)
        return Fail();
      unsigned char low;
      if (!ReadClassByte(low)) return Fail();
      unsigned char high = low;
      if (pos_ + 1 < re_.size() && re_[pos_] == '-' && re_[pos_ + 1] != ']') {
        ++pos_;
        if (!ReadClassByte(high) || high < low) return Fail();
      }
      for (unsigned v = low; v <= high; ++v) members.set(v);
    }
    if (AtEnd()) return Fail();
    ++pos_;  // "]"
    if (negated) {
      // Either case of a letter is in a class that matches without regard to case.
      for (int c = 'a'; c <= 'z'; ++c)
        if (members[c] || members[c - 32]) members.set(c).set(c - 32);
      members.flip();
    }
    std::bitset<256>& inside = classInside_;  // letters folded to lower case
    inside.reset();
    for (unsigned v = 0; v < 256; ++v)
      if (members[v] && InAlphabet(static_cast<unsigned char>(v)))
        inside.set(v >= 'A' && v <= 'Z' ? v + 32 : v);
    if (inside.none()) return kNoByte;
    if (inside.count() > 1) return kSeveral;
    for (unsigned v = 0; v < 256; ++v)
      if (inside[v]) return static_cast<int>(v);
    return kSeveral;
  }

  // One byte of a class, as written, as "\xHH" or as an escaped
  // punctuation byte ("\]"); false for anything else.
  bool ReadClassByte(unsigned char& byte) {
    if (AtEnd()) return false;
    if (re_[pos_] != '\\') {
      byte = static_cast<unsigned char>(re_[pos_++]);
      return true;
    }
    if (pos_ + 1 >= re_.size()) return false;
    const char e = re_[pos_ + 1];
    if (e == 'x') {
      if (pos_ + 3 >= re_.size() || HexDigitValue(re_[pos_ + 2]) < 0 || HexDigitValue(re_[pos_ + 3]) < 0)
        return false;
      byte = static_cast<unsigned char>(HexDigitValue(re_[pos_ + 2]) * 16 + HexDigitValue(re_[pos_ + 3]));
      pos_ += 4;
      return true;
    }
    if (std::isalnum(static_cast<unsigned char>(e))) return false;
    byte = static_cast<unsigned char>(e);
    pos_ += 2;
    return true;
  }

  // The bytes of a class escape ("\\d", "\\w", "\\s", their negations and
  // the control bytes); false for one not read here.
  static bool ClassEscape(char e, std::bitset<256>& set) {
    switch (e) {
      case 'd':
      case 'D':
        for (int c = '0'; c <= '9'; ++c) set.set(c);
        break;
      case 'w':
      case 'W':
        for (int c = '0'; c <= '9'; ++c) set.set(c);
        for (int c = 'a'; c <= 'z'; ++c) set.set(c).set(c - 32);
        set.set('_');
        break;
      case 's':
      case 'S':
        for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) set.set(static_cast<unsigned char>(c));
        break;
      default: {
        static constexpr std::pair<char, char> kControls[] = {{'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                                              {'f', '\f'}, {'v', '\v'}, {'0', '\0'}};
        for (const auto& [name, byte] : kControls)
          if (e == name) {
            set.set(static_cast<unsigned char>(byte));
            return true;
          }
        return false;
      }
    }
    if (e == 'D' || e == 'W' || e == 'S') set.flip();
    return true;
  }

  // A class of the bytes given, each written as an escape ("\x26"), runs
  // as ranges ("\x61-\x7a"); letters stand for both cases.
  static std::string ClassText(const std::bitset<256>& bytes) {
    std::string text = "[";
    char escape[16];
    for (unsigned v = 0; v < 256; ++v) {
      if (!bytes[v]) continue;
      unsigned last = v;
      while (last + 1 < 256 && bytes[last + 1]) ++last;
      if (last == v)
        std::snprintf(escape, sizeof escape, "\\x%02x", v);
      else
        std::snprintf(escape, sizeof escape, "\\x%02x-\\x%02x", v, last);
      text += escape;
      v = last;
    }
    return text + "]";
  }

  // A byte as a literal of the expression.
  static std::string Literal(int byte) {
    if (std::isalnum(byte)) return std::string(1, static_cast<char>(byte));
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(byte & 0xFF));
    return text;
  }

  int Fail() {
    ok_ = false;
    return kSeveral;
  }

  bool InAlphabet(unsigned char c) const { return tervane::InAlphabet(c, alphabet_); }

  std::string_view re_;
  TextAlphabet alphabet_;
  std::bitset<256> classInside_;  // of the last class read: the bytes of the alphabet it holds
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

std::optional<std::string> ForAlphabet(std::string_view expression, TextAlphabet alphabet, bool* unread) {
  return Specialiser(expression, alphabet).Run(unread);
}

bool NeedsByteOutside(std::string_view expression, TextAlphabet alphabet) {
  return !ForAlphabet(expression, alphabet).has_value();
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
