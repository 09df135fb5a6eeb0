#pragma once
// The length of the leading run of 7-bit bytes, many bytes at a time: detection runs over whole
// files, most of which are mainly ASCII.

#include <QtGlobal>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

inline qint64 AsciiRunLength(const uchar* bytes, qint64 count) {
  constexpr quint64 HighBits = 0x8080808080808080ULL;
  qint64 i = 0;
#ifdef __SSE2__
  // 64 bytes at a time: the high bits of 16 bytes are one instruction away.
  for (; i + 64 <= count; i += 64) {
    const auto* p = reinterpret_cast<const __m128i*>(bytes + i);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
#endif
  for (; i + 8 <= count; i += 8) {
    quint64 word;
    std::memcpy(&word, bytes + i, sizeof word);
    if (word & HighBits) break;
  }
  while (i < count && bytes[i] < 0x80) ++i;
  return i;
}
