#pragma once
// The programs' only vector code: finding the first of a few byte values in
// a text, sixteen bytes at a time with SSE2 where the compiler may use it,
// byte by byte otherwise (a build with -mno-sse2 tests that way). Nothing
// here reads outside the bytes it is given. The bit scans the callers need
// are the standard ones of <bit>.

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

namespace detail {

// Index of the first byte of data[0, size) equal to one of the bytes in
// wanted, or size.
template <size_t N>
[[gnu::always_inline]] inline size_t findAny(const char* data, size_t size, const char (&wanted)[N]) {
#if defined(__SSE2__)
  // (Shorter texts are not worth the set-up.)
  if (size >= 16) {
    __m128i v[N];
    for (size_t k = 0; k < N; ++k) v[k] = _mm_set1_epi8(wanted[k]);
    auto match = [&](const char* at) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      __m128i hit = _mm_cmpeq_epi8(chunk, v[0]);
      for (size_t k = 1; k < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, v[k]));
      return unsigned(_mm_movemask_epi8(hit));
    };
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
      const unsigned mask = match(data + i);
      if (mask != 0) return i + size_t(std::countr_zero(mask));
    }
    if (i == size) return size;
    // The last sixteen bytes, overlapping the ones already looked at.
    const unsigned mask = match(data + size - 16) >> (16 - (size - i));
    return mask != 0 ? i + size_t(std::countr_zero(mask)) : size;
  }
#endif
  for (size_t i = 0; i < size; ++i) {
    bool hit = false;
    for (size_t k = 0; k < N; ++k) hit |= data[i] == wanted[k];
    if (hit) return i;
  }
  return size;
}

}  // namespace detail

// Index of the first byte of data[0, size) equal to c0 or c1, or size.
[[gnu::always_inline]] inline size_t findAnyOf2(const char* data, size_t size, char c0, char c1) {
  const char wanted[2] = {c0, c1};
  return detail::findAny(data, size, wanted);
}

// Index of the first byte of data[0, size) equal to one of c0 to c3, or size.
[[gnu::always_inline]] inline size_t findAnyOf4(const char* data, size_t size, char c0, char c1, char c2, char c3) {
  const char wanted[4] = {c0, c1, c2, c3};
  return detail::findAny(data, size, wanted);
}

}  // namespace common
