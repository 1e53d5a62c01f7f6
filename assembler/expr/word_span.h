#pragma once
// The run of word characters (letters, digits, "." "_" "?" and the pound
// sign of code page 437) that a label or number is made of.

#include <array>
#include <cstddef>

#include "assembler/expr/tokenizer.h"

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

// The index of the first character at or after from in text[0, size) that
// is not a word character, or size.
inline size_t wordSpan(const char* text, size_t from, size_t size) {
  size_t i = from;
  while (i < size && WORD_CHARACTERS[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

}  // namespace karvelo
