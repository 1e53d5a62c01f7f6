#include "assembler/expr/char_tables.h"

#include <cstddef>

namespace karvelo {

namespace {

// The PC characters outside the plain ASCII ranges that have a Commodore
// counterpart.
struct SpecialCharacter {
  uint8_t code;        // code page 437
  uint8_t petscii;     // PETSCII
  uint8_t screenCode;  // Commodore screen code
};

// clang-format off
constexpr std::array<SpecialCharacter, 7> specialCharacters{{
    {0x03, 0x73, 0x53},  // heart
    {0x04, 0x7A, 0x5A},  // diamond
    {0x05, 0x78, 0x58},  // club
    {0x06, 0x61, 0x41},  // spade
    {0x9C, 0x5C, 0x1C},  // pound sign
    {0xB1, 0xA6, 0x66},  // medium shade block
    {0xE3, 0x7E, 0x5E},  // pi
}};
// clang-format on

// Blank to "z" stay as they are; "{" to DEL and the control codes have no
// PETSCII character.
constexpr std::array<uint8_t, 256> buildPetscii() {
  std::array<uint8_t, 256> table{};
  for (int c = 0x20; c <= 0x7A; ++c) table[std::size_t(c)] = uint8_t(c);
  for (const SpecialCharacter& s : specialCharacters) table[s.code] = s.petscii;
  return table;
}

// Digits and punctuation stay; "@", "A" to "Z" and "[" to "_" move to $00 to
// $1F; the grave accent, "a" to "z" and "{" to DEL move to $40 to $5F.
constexpr std::array<uint8_t, 256> buildScreenCodes() {
  std::array<uint8_t, 256> table{};
  for (int c = 0x20; c <= 0x3F; ++c) table[std::size_t(c)] = uint8_t(c);
  for (int c = 0x40; c <= 0x5F; ++c) table[std::size_t(c)] = uint8_t(c - 0x40);
  for (int c = 0x60; c <= 0x7F; ++c) table[std::size_t(c)] = uint8_t(c - 0x20);
  for (const SpecialCharacter& s : specialCharacters) table[s.code] = s.screenCode;
  return table;
}

}  // namespace

constexpr std::array<uint8_t, 256> petsciiTable = buildPetscii();
constexpr std::array<uint8_t, 256> screenCodeTable = buildScreenCodes();

static_assert(petsciiTable['A'] == 0x41 && petsciiTable['a'] == 0x61 && petsciiTable['z'] == 0x7A);
static_assert(petsciiTable['{'] == 0 && petsciiTable['~'] == 0 && petsciiTable[0x7F] == 0 && petsciiTable['\t'] == 0);
static_assert(screenCodeTable['@'] == 0x00 && screenCodeTable['A'] == 0x01 && screenCodeTable['a'] == 0x41);
static_assert(screenCodeTable['{'] == 0x5B && screenCodeTable['~'] == 0x5E && screenCodeTable['\t'] == 0);

}  // namespace karvelo
