#pragma once
// The run of word characters (letters, digits, "." "_" "?" and the pound
// sign of code page 437) that a label or number is made of, and the value of
// each character as a digit.

#include <array>
#include <cstddef>
#include <cstdint>

#include "assembler/expr/tokenizer.h"

namespace karvelo {

namespace detail {
constexpr std::array<bool, 256> buildWordCharacters() {
  std::array<bool, 256> word{};
  for (size_t c = 0; c < 256; ++c) word[c] = CHAR_CLASSES[c] == CharClass::Word;
  return word;
}
constexpr std::array<uint8_t, 256> buildDigitValues() {
  std::array<uint8_t, 256> values{};
  for (size_t c = 0; c < 256; ++c) values[c] = 99;
  for (uint8_t c = 0; c < 10; ++c) values['0' + c] = c;
  for (uint8_t c = 0; c < 6; ++c) values['A' + c] = values['a' + c] = uint8_t(10 + c);
  return values;
}
}  // namespace detail

// The value of every byte as a digit: 0 to 15, or 99 for no digit.
inline constexpr std::array<uint8_t, 256> DIGIT_VALUES = detail::buildDigitValues();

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
