#pragma once
// Listing of one tokenised Commodore BASIC program file as text.
//
// The file starts with its first line; each line is a 16-bit link (zero ends
// the program), a 16-bit line number (both low byte first), the line's bytes
// and a zero byte. Keyword tokens are written out as their keywords and,
// inside quoted strings, every character is written under its name from
// charNameTable.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pembrix {

// Written where a file ends before its closing zero link: inside a line, or
// inside a line's link or line number. The second newline is the one that
// ends every listed line.
inline constexpr std::string_view PREMATURE_END_TEXT = "\n*** Premature end of file ***\n\n";

// What the first byte of a line counts as following.
inline constexpr uint8_t LINE_START = 255;

// Whether a keyword is written with a blank in front of it when the byte
// before it is previous (LINE_START for a line's first byte): only after a
// character, below 128. After another keyword that keyword's trailing blank
// serves as the separator; one blank follows every keyword.
[[nodiscard]] constexpr bool blankBeforeKeyword(uint8_t previous) { return previous < 128; }

// Writes the text of one program line, byte by byte, keeping the state that
// runs along the line.
class LineDecoder {
 public:
  explicit LineDecoder(std::ostream& out) : out_(out) {}

  // Writes one byte of the line (1 to 255; the zero byte ends a line and is
  // never handed in).
  void put(uint8_t b);

 private:
  std::ostream& out_;
  bool quoteMode = false;             // inside a quoted string
  uint8_t previousByte = LINE_START;  // the byte handled before the current one
};

// The text written for the bytes of one line (up to its first zero byte, if
// any), without the line number. For tests and small callers.
[[nodiscard]] std::string decodeLineText(std::string_view bytes);

// Lists the program read from file until its zero link, or until the file
// ends, in which case PREMATURE_END_TEXT is written. Returns whether the
// program was listed whole (its zero link was read).
bool listProgram(platform::InputFile& file, std::ostream& out);

// Opens path in binary mode and lists it; prints "*** Cannot read file %s ***"
// when it cannot be opened. Problems with the file never stop the run.
// Returns whether the file was listed whole.
bool listProgramFile(platform::FileSystem& files, const std::string& path, std::ostream& out);

}  // namespace pembrix
