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
  for (size_t c = 0; c < 256; ++c) {
    if (c >= '0' && c <= '9') {
      values[c] = uint8_t(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      values[c] = uint8_t(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      values[c] = uint8_t(c - 'a' + 10);
    } else {
      values[c] = 99;
    }
  }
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
