#pragma once
// The programs' only vector code: sixteen bytes compared at once, with SSE2
// where the compiler may use it and byte by byte otherwise (a build with
// -mno-sse2 tests that way), fewer gathered into sixteen, and the search
// for the first of a few byte values built on them. Nothing here reads
// outside the bytes it is given. The bit scans the callers need are the
// standard ones of <bit>.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

// Sixteen bytes from data (all of which must be readable), compared with a
// few values at once (bit i of the mask stands for byte i) or written out.
class Bytes16 {
 public:
#if defined(__SSE2__)
  [[gnu::always_inline]] explicit Bytes16(const char* data)
      : bytes_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data))) {}
  // Writes the sixteen bytes to to.
  [[gnu::always_inline]] void store(char* to) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes_); }
  // The bytes equal to one of wanted, the first of which is compared
  // without the bits LOOSE.
  template <char LOOSE = 0, size_t N>
  [[nodiscard, gnu::always_inline]] uint32_t equalAny(const char (&wanted)[N]) const {
    __m128i hits = _mm_cmpeq_epi8(_mm_andnot_si128(_mm_set1_epi8(LOOSE), bytes_), _mm_set1_epi8(wanted[0]));
    for (size_t k = 1; k < N; ++k) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes_, _mm_set1_epi8(wanted[k])));
    return uint32_t(_mm_movemask_epi8(hits));
  }

 private:
  __m128i bytes_;
#else
  explicit Bytes16(const char* data) {
    for (int i = 0; i < 16; ++i) bytes_[i] = data[i];
  }
  void store(char* to) const {
    for (int i = 0; i < 16; ++i) to[i] = bytes_[i];
  }
  template <char LOOSE = 0, size_t N>
  [[nodiscard]] uint32_t equalAny(const char (&wanted)[N]) const {
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) {
      mask |= uint32_t((bytes_[i] & ~LOOSE) == wanted[0]) << i;
      for (size_t k = 1; k < N; ++k) mask |= uint32_t(bytes_[i] == wanted[k]) << i;
    }
    return mask;
  }

 private:
  char bytes_[16];
#endif
};

namespace detail {

// Bit i set where data[i] equals one of wanted (as findAny compares), for
// i below size (below 16): the first eight bytes and the last eight are
// compared together, or the first four and the last four, which overlap.
template <char LOOSE, size_t N>
[[gnu::always_inline]] inline uint32_t shortMask(const char* data, size_t size, const char (&wanted)[N]) {
  if (size >= 8) {
    char bytes[16];
    std::memcpy(bytes, data, 8);
    std::memcpy(bytes + 8, data + size - 8, 8);
    const uint32_t mask = Bytes16(bytes).equalAny<LOOSE>(wanted);
    return (mask & 0xFFu) | (mask >> 8 << (size - 8));
  }
  if (size >= 4) {
    char bytes[16] = {};
    std::memcpy(bytes, data, 4);
    std::memcpy(bytes + 4, data + size - 4, 4);
    const uint32_t mask = Bytes16(bytes).equalAny<LOOSE>(wanted);
    return (mask & 0xFu) | ((mask >> 4 & 0xFu) << (size - 4));
  }
  uint32_t mask = 0;
  for (size_t i = 0; i < size; ++i) {
    mask |= uint32_t((data[i] & ~LOOSE) == wanted[0]) << i;
    for (size_t k = 1; k < N; ++k) mask |= uint32_t(data[i] == wanted[k]) << i;
  }
  return mask;
}

// Index of the first byte of data[0, size) equal to one of wanted (the
// first of them without the bits LOOSE), or size.
template <char LOOSE, size_t N>
[[gnu::always_inline]] inline size_t findAny(const char* data, size_t size, const char (&wanted)[N]) {
  if (size < 16) {
    const uint32_t mask = shortMask<LOOSE>(data, size, wanted);
    return mask != 0 ? size_t(std::countr_zero(mask)) : size;
  }
  size_t i = 0;
  for (; i <= size - 16; i += 16) {
    const uint32_t mask = Bytes16(data + i).equalAny<LOOSE>(wanted);
    if (mask != 0) return i + size_t(std::countr_zero(mask));
  }
  if (i == size) return size;
  // The last sixteen bytes, overlapping the ones already looked at (which
  // hold none of wanted).
  const uint32_t mask = Bytes16(data + size - 16).equalAny<LOOSE>(wanted);
  return mask != 0 ? size - 16 + size_t(std::countr_zero(mask)) : size;
}

// Bit i set where data[i] equals one of wanted, for i below size (at most
// 64).
template <size_t N>
[[gnu::always_inline]] inline uint64_t maskOf(const char* data, size_t size, const char (&wanted)[N]) {
  if (size < 16) return shortMask<0>(data, size, wanted);
  uint64_t mask = 0;
  size_t i = 0;
  for (; i + 16 <= size; i += 16) mask |= uint64_t(Bytes16(data + i).equalAny(wanted)) << i;
  // The last bytes from the sixteen that end where the text ends (the bits
  // of those looked at already come out the same).
  if (i < size) mask |= uint64_t(Bytes16(data + size - 16).equalAny(wanted)) << (size - 16);
  return mask;
}

}  // namespace detail

// Bit i set where data[16k + i] equals first and data[16k + i + 1] is not
// then, for i below 16 and some k below BLOCKS (the 16 BLOCKS + 1 bytes from
// data must be readable).
template <int BLOCKS = 1>
[[gnu::always_inline]] inline uint32_t unpairedMask(const char* data, char first, char then) {
#if defined(__SSE2__)
  __m128i unpaired = _mm_setzero_si128();
  for (int k = 0; k < 16 * BLOCKS; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k + 1));
    unpaired = _mm_or_si128(unpaired, _mm_andnot_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(then)),
                                                       _mm_cmpeq_epi8(here, _mm_set1_epi8(first))));
  }
  return uint32_t(_mm_movemask_epi8(unpaired));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16 * BLOCKS; ++i) mask |= uint32_t(data[i] == first && data[i + 1] != then) << (i % 16);
  return mask;
#endif
}

// Index of the first byte of data[0, size) equal to one of bytes, or size;
// the first of bytes is compared without the bits LOOSE, which finds the
// bytes that differ from it only there as well.
template <char LOOSE = 0, typename... Bytes>
[[gnu::always_inline]] inline size_t findFirstOf(const char* data, size_t size, Bytes... bytes) {
  const char wanted[sizeof...(Bytes)] = {char(bytes)...};
  return detail::findAny<LOOSE>(data, size, wanted);
}

// Bit i set where data[i] equals one of bytes, for i below size (at most
// 64).
template <typename... Bytes>
[[gnu::always_inline]] inline uint64_t maskOf(const char* data, size_t size, Bytes... bytes) {
  const char wanted[sizeof...(Bytes)] = {char(bytes)...};
  return detail::maskOf(data, size, wanted);
}

}  // namespace common
