#pragma once
// The way back from a listing to a BASIC program file: the lines of the
// lister's text are tokenised as the C64's own line editor tokenises a typed
// line, and linked for the address the program is loaded at.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cbmfile {

// A problem with the listing, at a line of the text and a column of it
// (both from 1; the pound and pi signs count as one column in UTF-8 too).
struct ListingError {
  size_t line = 0;
  size_t column = 0;
  std::string message;
};

// The program made from a listing: the bytes of the file without a load
// address, its lines linked for loadAddress and ended by a zero link.
struct TokenizedProgram {
  std::string bytes;
  size_t lines = 0;
};

// The highest line number the C64's editor takes.
inline constexpr unsigned HIGHEST_LINE_NUMBER = 63999;

// The most bytes a stored line may take with its link, its line number and
// its end byte: the interpreter finds the end of a line with an 8-bit index.
inline constexpr size_t LONGEST_STORED_LINE = 255;

// Tokenises the lines of a listing (line ends removed), with or without the
// lister's FILE: heading and empty lines.
//
// Each program line is its number, the one blank after it, and its text. The
// text is read as the C64 reads a typed line: outside quotes every keyword
// becomes its token, the first one of the token table that matches wherever
// several do, and "?" becomes PRINT; inside quotes, after REM, and after DATA
// up to a colon outside quotes the characters are taken as they are. The
// names in braces and the pound and pi signs are read back as the lister
// writes them; a name it gives to several codes stands for the one a key of
// the C64 types. One blank is dropped wherever the lister adds one: after
// every keyword, and in front of a keyword that follows a character.
[[nodiscard]] std::variant<TokenizedProgram, ListingError> tokenizeListing(const std::vector<std::string>& lines,
                                                                           uint16_t loadAddress);

}  // namespace cbmfile
