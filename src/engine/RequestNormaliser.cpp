#include "engine/RequestNormaliser.h"

#include <cstdint>

#include "engine/RuleAlphabet.h"
#include "engine/Text.h"

namespace tervane {

namespace {

// The ASCII separator a server's best-fit mapping makes of a look-alike
// code point (the division slash and the set minus), or 0.
char SeparatorTwin(uint32_t cp) { return cp == 0x2215 ? '/' : cp == 0x2216 ? '\\' : 0; }

// Writes code point cp the way the decoded text shows it: the fullwidth
// twins of ASCII (U+FF01..U+FF5E) and the separator twins as ASCII, the
// rest as UTF-8.
char* PutCodePoint(uint32_t cp, char* out) {
  if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
  if (char twin = SeparatorTwin(cp)) cp = static_cast<unsigned char>(twin);
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

bool IsAlnumOrSpace(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// Every round writes no more bytes than it reads, so each writes into a
// buffer sized to its input and cuts it to what it wrote.
class Writer {
 public:
  Writer(std::string& out, size_t most) : out_(out) {
    out.resize(most);
    at_ = out.data();
  }
  ~Writer() { out_.resize(static_cast<size_t>(at_ - out_.data())); }
  void Put(char c) { *at_++ = c; }
  char*& At() { return at_; }
  bool Empty() const { return at_ == out_.data(); }
  char Last() const { return at_[-1]; }

 private:
  std::string& out_;
  char* at_;
};

// A control byte other than NUL, tab, CR and LF.
bool IsRareControl(unsigned char c) { return c < 0x20 && c != 0 && c != '\t' && c != '\n' && c != '\r'; }

// What the rounds of one request met on the way.
struct RoundNotes {
  bool evasive = false;
  bool sawEncodedPlus = false;
  bool keptPathPlus = false;       // a "+" in the path stayed a "+" (the loose reading makes it a space)
  bool keptControlEscape = false;  // a later round left a control byte's escape as written
};

// One round of percent-decoding from in into out; returns whether it
// changed anything. A later round that decodes punctuation, and any "%u"
// form, is an evasion: browsers encode once. A later round leaves an escape
// of a rare control byte as written: a format string encoded twice
// ("%2508x", "%2510$n") would lose its "%" to it. The loose reading decodes
// that escape all the same (a vertical tab encoded twice, "%250b", is white
// space to a database), and writes an escaped "+" as a space. A "+" is a
// space in the first round, in the query only: a server leaves one in the
// path a "+" ("/c++/", "/-1+OR+2+1=2/"), which the loose reading makes a
// space as well.
bool PercentRound(std::string_view in, std::string& out, bool firstRound, bool loose, RoundNotes& notes) {
  bool inQuery = false;  // past the first "?" written as such
  bool changed = false;
  Writer w(out, in.size());
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == '%') {
      const int h1 = i + 2 < n ? HexDigitValue(in[i + 1]) : -1,
                h2 = i + 2 < n ? HexDigitValue(in[i + 2]) : -1;
      if (h1 >= 0 && h2 >= 0) {
        const auto byte = static_cast<unsigned char>(h1 * 16 + h2);
        if (!firstRound && IsRareControl(byte) && !loose) {
          notes.keptControlEscape = true;
          w.Put('%');
          continue;
        }
        if (byte == '+') notes.sawEncodedPlus = true;
        w.Put(byte == '+' && loose ? ' ' : static_cast<char>(byte));
        if (!firstRound && !IsAlnumOrSpace(byte)) notes.evasive = true;
        i += 2;
        changed = true;
        continue;
      }
      if (i + 5 < n && (in[i + 1] == 'u' || in[i + 1] == 'U')) {
        uint32_t cp = 0;
        bool ok = true;
        for (size_t k = i + 2; k < i + 6 && ok; ++k) {
          int h = HexDigitValue(in[k]);
          ok = h >= 0;
          cp = cp * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
        }
        if (ok) {
          w.At() = PutCodePoint(cp, w.At());
          notes.evasive = true;
          i += 5;
          changed = true;
          continue;
        }
      }
    } else if (c == '+' && firstRound) {
      if (inQuery || loose) {
        w.Put(' ');
        changed = true;
        continue;
      }
      notes.keptPathPlus = true;
    } else if (c == '?') {
      inQuery = true;
    }
    w.Put(static_cast<char>(c));
  }
  return changed;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// ASCII letters compare without regard to case.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    char c = text[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != word[k]) return false;
  }
  return true;
}

// An HTML character reference of an ASCII character at in[i] ("&"): its
// character and length, or 0.
size_t CharacterReference(std::string_view in, size_t i, char& decoded) {
  static constexpr struct {
    std::string_view name;
    char c;
  } kNamed[] = {{"lt;", '<'},    {"gt;", '>'},       {"quot;", '"'},  {"apos;", '\''}, {"amp;", '&'},
                {"colon;", ':'}, {"lpar;", '('},     {"rpar;", ')'},  {"sol;", '/'},   {"bsol;", '\\'},
                {"tab;", '\t'},  {"newline;", '\n'}, {"grave;", '`'}, {"semi;", ';'}};
  size_t j = i + 1;
  if (j < in.size() && in[j] == '#') {
    ++j;
    const bool hex = j < in.size() && (in[j] == 'x' || in[j] == 'X');
    if (hex) ++j;
    uint32_t value = 0;
    size_t digits = 0;
    // Leading zeros are a known way around filters; the length bound keeps
    // the value small without giving up on them.
    for (; j < in.size() && digits < 10; ++j, ++digits) {
      int d = hex ? HexDigitValue(in[j]) : (in[j] >= '0' && in[j] <= '9' ? in[j] - '0' : -1);
      if (d < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    if (digits == 0 || value == 0 || value >= 0x80) return 0;
    if (j < in.size() && in[j] == ';') ++j;
    decoded = static_cast<char>(value);
    return j - i;
  }
  for (const auto& named : kNamed)
    if (StartsWithNoCase(in, j, named.name)) {
      decoded = named.c;
      return 1 + named.name.size();
    }
  return 0;
}

// Overlong UTF-8 forms of ASCII, fullwidth ASCII and HTML references, from
// in into out; returns whether it changed anything. All but "&amp;" (which
// HTML-escaped links carry) are evasions.
bool CharacterRound(std::string_view in, std::string& out, bool& evasive) {
  bool changed = false;
  Writer w(out, in.size());
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if ((c == 0xC0 || c == 0xC1) && i + 1 < n) {
      // Also the lax forms with a second byte below 0x80 ("%c1%1c"), which
      // some servers decoded to the same character.
      w.Put(static_cast<char>(((c & 1) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3F)));
      i += 1;
      evasive = changed = true;
      continue;
    }
    if (c == 0xE0 && i + 2 < n && IsContinuation(in[i + 1]) && IsContinuation(in[i + 2]) &&
        (static_cast<unsigned char>(in[i + 1]) & 0x3F) <= 1) {
      w.Put(static_cast<char>(((in[i + 1] & 1) << 6) | (in[i + 2] & 0x3F)));
      i += 2;
      evasive = changed = true;
      continue;
    }
    if (c == 0xF0 && i + 3 < n && static_cast<unsigned char>(in[i + 1]) == 0x80 &&
        IsContinuation(in[i + 2]) && IsContinuation(in[i + 3]) &&
        (static_cast<unsigned char>(in[i + 2]) & 0x3F) <= 1) {
      w.Put(static_cast<char>(((in[i + 2] & 1) << 6) | (in[i + 3] & 0x3F)));
      i += 3;
      evasive = changed = true;
      continue;
    }
    if (c == 0xE2 && i + 2 < n && static_cast<unsigned char>(in[i + 1]) == 0x88 &&
        IsContinuation(in[i + 2])) {
      if (char twin = SeparatorTwin(0x2200 | (static_cast<unsigned char>(in[i + 2]) & 0x3Fu))) {
        w.Put(twin);
        i += 2;
        evasive = changed = true;
        continue;
      }
    }
    if (c == 0xEF && i + 2 < n) {
      const auto b1 = static_cast<unsigned char>(in[i + 1]), b2 = static_cast<unsigned char>(in[i + 2]);
      if ((b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) || (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E)) {
        uint32_t cp = 0xF000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        w.Put(static_cast<char>(cp - 0xFEE0));
        i += 2;
        evasive = changed = true;
        continue;
      }
    }
    if (c == '&') {
      char decoded;
      if (size_t length = CharacterReference(in, i, decoded)) {
        w.Put(decoded);
        changed = true;
        if (decoded != '&') evasive = true;
        i += length - 1;
        continue;
      }
    }
    w.Put(static_cast<char>(c));
  }
  return changed;
}

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Comments, separators and letter case, from in into out. Comments and
// backslashes are evasions. The loose reading drops backslashes, and joins
// the two halves of a word that a comment splits ("un/**/ion" reads "union",
// as a filter that strips comments passes it on); splitWord tells whether
// there was such a comment.
void FinalPass(std::string_view in, std::string& out, bool& evasive, bool loose, bool& splitWord) {
  Writer w(out, in.size());
  const size_t n = in.size();
  bool inVersioned = false;
  auto slash = [&]() {
    if (w.Empty() || w.Last() != '/') w.Put('/');
  };
  for (size_t i = 0; i < n; ++i) {
    char c = in[i];
    if (c == '/' && i + 1 < n && in[i + 1] == '*') {
      if (i + 2 < n && in[i + 2] == '!') {
        size_t j = i + 3;
        while (j < n && in[j] >= '0' && in[j] <= '9') ++j;
        w.Put(' ');
        inVersioned = true;
        evasive = true;
        i = j - 1;
        continue;
      }
      size_t close = in.find("*/", i + 2);
      if (close != std::string_view::npos) {
        const bool joins = i > 0 && IsWordByte(in[i - 1]) && close + 2 < n && IsWordByte(in[close + 2]);
        splitWord = splitWord || joins;
        if (!(loose && joins)) w.Put(' ');
        evasive = true;
        i = close + 1;
        continue;
      }
    }
    if (inVersioned && c == '*' && i + 1 < n && in[i + 1] == '/') {
      w.Put(' ');
      inVersioned = false;
      ++i;
      continue;
    }
    if (c == '\\') {
      evasive = true;
      if (loose) continue;
      c = '/';
    }
    if (c == '/') {
      slash();
      continue;
    }
    if (c == '.' && !w.Empty() && w.Last() == '/' && (i + 1 == n || in[i + 1] == '/' || in[i + 1] == '\\'))
      continue;  // "/./": the next separator joins the one before
    // A no-break space, as UTF-8 or as a Latin-1 byte after ASCII, is white
    // space to some parsers (and "1%A0or%A01=1" a way round rules that want
    // a space). Ordinary text carries it too: no evasion.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0xC2 && i + 1 < n && static_cast<unsigned char>(in[i + 1]) == 0xA0) {
      w.Put(' ');
      ++i;
      continue;
    }
    if (byte == 0xA0 && (i == 0 || static_cast<unsigned char>(in[i - 1]) < 0x80)) {
      w.Put(' ');
      continue;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    w.Put(c);
  }
}

// What a request holds that decoding has to deal with, gathered in one pass
// over its bytes.
enum SurveyBit : uint16_t {
  kEscape = 1,        // "%", "+" or a byte from 0xC0 up: percent and UTF-8 forms
  kAmpersand = 2,     // a character reference starts with "&"
  kReferenceEnd = 4,  // ... and holds "#" or ends with ";"
  kNotFinal = 8,      // an upper-case letter, "\" or a no-break space: the final pass changes it
  kSlash = 16,        // "/" ...
  kAfterSlash = 32,   // ... followed by "/", "." or "*": so does this
  kBackslash = 64,
  kCommonByte = 128,  // a byte outside the plain alphabet ...
  kOtherByte = 256,   // ... and outside the common one too
};

struct SurveyTable {
  uint16_t of[256];
  constexpr SurveyTable() : of() {
    for (int c = 0; c < 256; ++c) {
      const TextAlphabet alphabet = AlphabetOfByte(static_cast<unsigned char>(c));
      of[c] = alphabet == TextAlphabet::kAny      ? kOtherByte
              : alphabet == TextAlphabet::kCommon ? kCommonByte
                                                  : 0;
    }
    for (int c = 0xC0; c < 256; ++c) of[c] |= kEscape;
    of['%'] |= kEscape;
    of['+'] |= kEscape;
    of['&'] |= kAmpersand;
    of['#'] |= kReferenceEnd;
    of[';'] |= kReferenceEnd;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] |= kNotFinal;
    of[0xA0] |= kNotFinal;
    of[0xC2] |= kNotFinal;
    of['\\'] |= kNotFinal | kBackslash;
    of['/'] |= kSlash | kAfterSlash;
    of['.'] |= kAfterSlash;
    of['*'] |= kAfterSlash;
  }
};
constexpr SurveyTable kSurvey;

uint16_t Survey(std::string_view text) {
  uint16_t all = 0, previous = 0;
  for (char c : text) {
    const uint16_t bits = kSurvey.of[static_cast<unsigned char>(c)];
    all |= bits | ((previous & kSlash) && (bits & kAfterSlash) ? kNotFinal : 0);
    previous = bits;
  }
  return all;
}

bool Decodable(uint16_t survey) {
  return (survey & kEscape) || ((survey & kAmpersand) && (survey & kReferenceEnd));
}

}  // namespace

std::string_view RequestNormaliser::Normalise(std::string_view request) {
  RoundNotes notes;
  const bool loose = reading_ == Reading::kLoose;
  uint16_t survey = Survey(request);
  // Most requests hold nothing to decode: they only need the final pass, or
  // not even that.
  std::string_view text = request;
  if (Decodable(survey)) {
    // Each round reads one buffer and writes another; the decoding ends at
    // a round that changes nothing, or that leaves nothing a further round
    // could decode.
    for (int round = 0; round < kDecodeRounds; ++round) {
      bool changed = PercentRound(text, b_, round == 0, loose, notes);
      changed = CharacterRound(b_, c_, notes.evasive) || changed;
      if (!changed) break;
      a_.swap(c_);
      text = a_;
      survey = Survey(text);
      if (!Decodable(survey)) break;
    }
  }
  evasive_ = notes.evasive;
  looseDiffers_ =
      (survey & kBackslash) || notes.sawEncodedPlus || notes.keptPathPlus || notes.keptControlEscape;
  if (!(survey & kNotFinal)) {
    alphabet_ = (survey & kOtherByte)    ? TextAlphabet::kAny
                : (survey & kCommonByte) ? TextAlphabet::kCommon
                                         : TextAlphabet::kPlain;
    return text;
  }
  bool splitWord = false;
  FinalPass(text, b_, evasive_, loose, splitWord);
  looseDiffers_ = looseDiffers_ || splitWord;
  alphabet_ = AlphabetOf(b_);
  return b_;
}

std::string NormaliseRequest(std::string_view request) {
  RequestNormaliser normaliser;
  return std::string(normaliser.Normalise(request));
}

}  // namespace tervane
