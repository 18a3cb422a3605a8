// The line rules of a log, in one place: every reader of log bytes (the
// count pass, the sample, the block reader, the line reader) splits with
// these.
//
//   - Before each line every byte of value 32 or less is skipped, so blank
//     lines are no lines and leading blanks are dropped.
//   - A line runs up to the next CR or LF; a CR and one LF right after it
//     end the line together.
//   - Every other byte is an ordinary byte (a Ctrl-Z too: it does not end
//     the log).
//   - The scan keeps at most kDefaultMaxLine bytes of a line (an option);
//     the rest of a longer line is skipped (LogInput::Bounded).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tervane {

// How much of one line a scan keeps by default.
inline constexpr size_t kDefaultMaxLine = size_t(1) << 20;

// A byte skipped before a line (blank or control byte, line ends included).
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The first CR or LF in [p, e), or e. Sixteen bytes at a time: this is the
// reading hot path.
inline const char* FindLineEnd(const char* p, const char* e) {
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; e - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
    if (int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
  for (; p < e; ++p)
    if (IsLineEnd(*p)) return p;
  return e;
}

// The last CR or LF of [begin, begin + size), or nullptr. A line end is
// looked for as an LF first (memrchr is fast and most logs end lines with
// one), then as a CR after it.
inline const char* FindLastLineEnd(const char* begin, size_t size) {
  const char* lf = static_cast<const char*>(memrchr(begin, '\n', size));
  const char* from = lf ? lf + 1 : begin;
  const char* cr = static_cast<const char*>(memrchr(from, '\r', static_cast<size_t>(begin + size - from)));
  return cr ? cr : lf;
}

// The first byte of [p, e) that is not blank, or e.
inline const char* SkipBlanks(const char* p, const char* e) {
  while (p < e && IsBlank(*p)) ++p;
  return p;
}

// The lines of bytes that hold whole lines (a block of the log cut after a
// line end).
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view bytes) : p_(bytes.data()), e_(bytes.data() + bytes.size()) {}

  // The next line; false after the last one.
  bool Next(std::string_view& line) {
    while (p_ < e_ && IsBlank(*p_)) ++p_;
    if (p_ == e_) return false;
    const char* start = p_;
    p_ = FindLineEnd(p_, e_);
    line = std::string_view(start, static_cast<size_t>(p_ - start));
    return true;
  }

 private:
  const char* p_;
  const char* e_;
};

}  // namespace tervane
