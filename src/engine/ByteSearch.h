// Byte searches of the log reading hot path, sixteen bytes at a time.
#pragma once

#include <emmintrin.h>

namespace tervane {

// The first CR or LF in [p, e) (with Ctrl-Z: also the first byte 26), or e.
template <bool kCtrlZToo = false>
inline const char* FindLineEnd(const char* p, const char* e) {
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), sub = _mm_set1_epi8(26);
  for (; e - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
    if (kCtrlZToo) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, sub));
    if (int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
  for (; p < e; ++p)
    if (*p == '\r' || *p == '\n' || (kCtrlZToo && *p == 26)) return p;
  return e;
}

}  // namespace tervane
