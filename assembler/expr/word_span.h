#pragma once
// The run of word characters (letters, digits, "." "_" "?" and the pound
// sign of code page 437) that a label or number is made of, found sixteen
// bytes at a time where the processor allows it.

#include <array>
#include <cstddef>

#include "assembler/expr/tokenizer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace karvelo {

namespace detail {
constexpr std::array<bool, 256> buildWordCharacters() {
  std::array<bool, 256> word{};
  for (size_t c = 0; c < 256; ++c) word[c] = CHAR_CLASSES[c] == CharClass::Word;
  return word;
}
}  // namespace detail

// True for the characters a word is made of (a table lookup).
inline constexpr std::array<bool, 256> WORD_CHARACTERS = detail::buildWordCharacters();

namespace detail {
#if defined(__SSE2__)
// One bit per byte of chunk that is not a word character.
[[gnu::always_inline]] inline unsigned nonWordBits(__m128i x) {
  auto inRange = [](__m128i v, char low, char high) {
    __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(char(high - low))), offset);
  };
  __m128i word = _mm_or_si128(inRange(x, '0', '9'), inRange(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 'z'));
  word = _mm_or_si128(word, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('.')), _mm_cmpeq_epi8(x, _mm_set1_epi8('_'))));
  word = _mm_or_si128(word, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('?')),
                                         _mm_cmpeq_epi8(x, _mm_set1_epi8(char(0x9C)))));
  return unsigned(~_mm_movemask_epi8(word)) & 0xFFFFu;
}
#endif
}  // namespace detail

// The index of the first character at or after from in text[0, size) that
// is not a word character, or size.
inline size_t wordSpan(const char* text, size_t from, size_t size) {
  size_t i = from;
#if defined(__SSE2__)
  if (size >= 16) {
    for (; i + 16 <= size; i += 16) {
      unsigned bits = detail::nonWordBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
      if (bits != 0) return i + size_t(__builtin_ctz(bits));
    }
    if (i == size) return size;
    // The last sixteen bytes, overlapping the ones already looked at.
    unsigned bits = detail::nonWordBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - 16))) >>
                    (16 - (size - i));
    return bits != 0 ? i + size_t(__builtin_ctz(bits)) : size;
  }
#endif
  while (i < size && WORD_CHARACTERS[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

}  // namespace karvelo
