#pragma once
// Finding the first of a few byte values in a text, sixteen bytes at a time
// where the processor allows it. Source lines are short, so the searches
// here are built to be cheap to start as well as fast per byte.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

// Index of the first byte of data[0, size) equal to one of c0 to c3, or size.
inline size_t findAnyOf4(const char* data, size_t size, char c0, char c1, char c2, char c3) {
#if defined(__SSE2__)
  // (Shorter texts are not worth the set-up.)
  if (size >= 16) {
    const __m128i v0 = _mm_set1_epi8(c0), v1 = _mm_set1_epi8(c1), v2 = _mm_set1_epi8(c2), v3 = _mm_set1_epi8(c3);
    auto match = [&](__m128i chunk) {
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, v0), _mm_cmpeq_epi8(chunk, v1)),
                                 _mm_or_si128(_mm_cmpeq_epi8(chunk, v2), _mm_cmpeq_epi8(chunk, v3)));
      return unsigned(_mm_movemask_epi8(hit));
    };
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
      unsigned mask = match(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
      if (mask != 0) return i + size_t(__builtin_ctz(mask));
    }
    if (i == size) return size;
    // The last sixteen bytes, overlapping the ones already looked at.
    unsigned mask = match(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16))) >> (16 - (size - i));
    return mask != 0 ? i + size_t(__builtin_ctz(mask)) : size;
  }
#endif
  for (size_t i = 0; i < size; ++i) {
    char c = data[i];
    if (c == c0 || c == c1 || c == c2 || c == c3) return i;
  }
  return size;
}

}  // namespace common
