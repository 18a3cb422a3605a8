#include "engine/RequestNormaliser.h"

#include <cstdint>

namespace tervane {

namespace {

int Hex(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends code point cp the way the decoded text shows it: the fullwidth
// twins of ASCII (U+FF01..U+FF5E) as ASCII, the rest as UTF-8.
void PutCodePoint(uint32_t cp, std::string& out) {
  if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsAlnumOrSpace(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// One round of percent-decoding from in into out. A later round that
// decodes punctuation, and any "%u" form, is an evasion: browsers encode once.
void PercentRound(std::string_view in, std::string& out, bool firstRound, bool& evasive) {
  const bool plusIsSpace = firstRound;
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == '%') {
      const int h1 = i + 2 < n ? Hex(in[i + 1]) : -1, h2 = i + 2 < n ? Hex(in[i + 2]) : -1;
      if (h1 >= 0 && h2 >= 0) {
        out += static_cast<char>(h1 * 16 + h2);
        if (!firstRound && !IsAlnumOrSpace(static_cast<unsigned char>(h1 * 16 + h2))) evasive = true;
        i += 2;
        continue;
      }
      if (i + 5 < n && (in[i + 1] == 'u' || in[i + 1] == 'U')) {
        uint32_t cp = 0;
        bool ok = true;
        for (size_t k = i + 2; k < i + 6 && ok; ++k) {
          int h = Hex(in[k]);
          ok = h >= 0;
          cp = cp * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
        }
        if (ok) {
          PutCodePoint(cp, out);
          evasive = true;
          i += 5;
          continue;
        }
      }
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
      continue;
    }
    out += static_cast<char>(c);
  }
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
      int d = hex ? Hex(in[j]) : (in[j] >= '0' && in[j] <= '9' ? in[j] - '0' : -1);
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
// in into out. All but "&amp;" (which HTML-escaped links carry) are evasions.
void CharacterRound(std::string_view in, std::string& out, bool& evasive) {
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if ((c == 0xC0 || c == 0xC1) && i + 1 < n) {
      // Also the lax forms with a second byte below 0x80 ("%c1%1c"), which
      // some servers decoded to the same character.
      out += static_cast<char>(((c & 1) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3F));
      i += 1;
      evasive = true;
      continue;
    }
    if (c == 0xE0 && i + 2 < n && IsContinuation(in[i + 1]) && IsContinuation(in[i + 2]) &&
        (static_cast<unsigned char>(in[i + 1]) & 0x3F) <= 1) {
      out += static_cast<char>(((in[i + 1] & 1) << 6) | (in[i + 2] & 0x3F));
      i += 2;
      evasive = true;
      continue;
    }
    if (c == 0xF0 && i + 3 < n && static_cast<unsigned char>(in[i + 1]) == 0x80 &&
        IsContinuation(in[i + 2]) && IsContinuation(in[i + 3]) &&
        (static_cast<unsigned char>(in[i + 2]) & 0x3F) <= 1) {
      out += static_cast<char>(((in[i + 2] & 1) << 6) | (in[i + 3] & 0x3F));
      i += 3;
      evasive = true;
      continue;
    }
    if (c == 0xEF && i + 2 < n) {
      const auto b1 = static_cast<unsigned char>(in[i + 1]), b2 = static_cast<unsigned char>(in[i + 2]);
      if ((b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) || (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E)) {
        uint32_t cp = 0xF000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        out += static_cast<char>(cp - 0xFEE0);
        i += 2;
        evasive = true;
        continue;
      }
    }
    if (c == '&') {
      char decoded;
      if (size_t length = CharacterReference(in, i, decoded)) {
        out += decoded;
        if (decoded != '&') evasive = true;
        i += length - 1;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
}

// Comments, separators and letter case, from in into out. Comments and
// backslashes are evasions.
void FinalPass(std::string_view in, std::string& out, bool& evasive) {
  out.clear();
  const size_t n = in.size();
  bool inVersioned = false;
  auto slash = [&]() {
    if (out.empty() || out.back() != '/') out += '/';
  };
  for (size_t i = 0; i < n; ++i) {
    char c = in[i];
    if (c == '/' && i + 1 < n && in[i + 1] == '*') {
      if (i + 2 < n && in[i + 2] == '!') {
        size_t j = i + 3;
        while (j < n && in[j] >= '0' && in[j] <= '9') ++j;
        out += ' ';
        inVersioned = true;
        evasive = true;
        i = j - 1;
        continue;
      }
      size_t close = in.find("*/", i + 2);
      if (close != std::string_view::npos) {
        out += ' ';
        evasive = true;
        i = close + 1;
        continue;
      }
    }
    if (inVersioned && c == '*' && i + 1 < n && in[i + 1] == '/') {
      out += ' ';
      inVersioned = false;
      ++i;
      continue;
    }
    if (c == '\\') {
      c = '/';
      evasive = true;
    }
    if (c == '/') {
      slash();
      continue;
    }
    if (c == '.' && !out.empty() && out.back() == '/' &&
        (i + 1 == n || in[i + 1] == '/' || in[i + 1] == '\\'))
      continue;  // "/./": the next separator joins the one before
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    out += c;
  }
}

// True when the final pass would leave text as it is: no upper-case letter,
// no backslash, no "/" before "/", "." or "*".
bool AlreadyFinal(std::string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z') || c == '\\') return false;
    if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '.' || text[i + 1] == '*'))
      return false;
  }
  return true;
}

}  // namespace

std::string_view RequestNormaliser::Normalise(std::string_view request) {
  // Most requests hold nothing to decode: they only need the final pass.
  bool decodable = false;
  for (char c : request)
    if (c == '%' || c == '+' || c == '&' || static_cast<unsigned char>(c) >= 0xC0) {
      decodable = true;
      break;
    }
  if (!decodable) {
    evasive_ = false;
    if (AlreadyFinal(request)) return request;
    FinalPass(request, b_, evasive_);
  } else {
    // Each round reads one buffer and writes another; a round that changes
    // nothing means the text is fully decoded.
    evasive_ = false;
    a_.assign(request);
    for (int round = 0; round < kDecodeRounds; ++round) {
      PercentRound(a_, b_, round == 0, evasive_);
      CharacterRound(b_, c_, evasive_);
      if (c_ == a_) break;
      a_.swap(c_);
    }
    FinalPass(a_, b_, evasive_);
  }
  return b_;
}

std::string NormaliseRequest(std::string_view request) {
  RequestNormaliser normaliser;
  return std::string(normaliser.Normalise(request));
}

}  // namespace tervane
