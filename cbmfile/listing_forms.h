#pragma once
// The forms in which the lister writes each byte of a program line, turned
// round: for a form of the listing text, the byte it stands for. The forms
// are taken from the lister itself (its name table for the characters inside
// quotes, its decoder for the bytes outside), so that what is read back is
// exactly what is written.
//
// A listing holds its text in code page 437, where the pound sign is the byte
// 0x9C and pi the byte 0xE3; callers hand in the text with those two signs in
// that form (a UTF-8 pound or pi sign becomes the same byte).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbmfile {

// The code page 437 bytes of the two signs the listing writes beyond ASCII.
inline constexpr char POUND_CP437 = '\x9C';
inline constexpr char PI_CP437 = '\xE3';

// A range of character codes, first to last.
struct CodeRange {
  uint8_t first;
  uint8_t last;
};

// The codes a line typed on the C64 can hold between quotes: what the screen
// editor reads back from the screen for the keys, with and without SHIFT and
// the Commodore key, and for the reversed characters that stand for the
// control keys. A name that the lister gives to two or three codes stands for
// the one of them in these ranges. The codes 0 and 13 are left out: they would
// end the line. Pi, which the keyboard gives as 222, is read from the screen
// as 255.
// clang-format off
inline constexpr std::array<CodeRange, 7> typedCodesInQuotes{{
    {  1,  12},  // control keys (CTRL and the colour, cursor and RVS keys)
    { 14,  31},
    { 32,  95},  // letters, digits and punctuation; 34 opens and closes the string
    {128, 191},  // control keys with SHIFT or the Commodore key; Commodore graphics
    {192, 221},  // SHIFT graphics
    {223, 223},  // Commodore key with *
    {255, 255},  // pi
}};
// clang-format on

// True when code lies in typedCodesInQuotes.
[[nodiscard]] constexpr bool typedInQuotes(uint8_t code) {
  for (const CodeRange& range : typedCodesInQuotes) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

// The code a name of the lister's name table stands for: its one code, or of
// its codes the one that is typed between quotes. Nothing for a text that is
// no name of the table (names in braces are compared without regard to the
// case of their letters).
[[nodiscard]] std::optional<uint8_t> codeOfName(std::string_view text);

// Every text of the lister's name table that it gives to more than one code,
// with all its codes, in code order: the names whose code codeOfName chooses.
struct SharedName {
  std::string_view text;
  std::vector<uint8_t> codes;
};
[[nodiscard]] std::vector<SharedName> sharedNames();

// The bytes the lister writes outside quotes as a form other than a keyword:
// a single character (the bytes 32 to 127 as themselves, pi) or a number in
// braces. Built from the lister's decoder.
class OutsideForms {
 public:
  OutsideForms();
  // The byte that form stands for, or nothing.
  [[nodiscard]] std::optional<uint8_t> byteOf(std::string_view form) const;

 private:
  struct Form {
    std::string text;
    uint8_t byte;
  };
  std::vector<Form> forms_;
};

}  // namespace cbmfile
