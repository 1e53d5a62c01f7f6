#pragma once
// Reads a file character by character the way DOS text mode does: carriage
// returns are dropped and a Ctrl-Z (26) ends the file. Positions are byte
// offsets in the file, so a position queried with tell() can be given to
// seek() after the file has been opened again.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class DosTextReader {
 public:
  static constexpr int END = -1;

  explicit DosTextReader(std::unique_ptr<InputFile> file);

  // The next character (0 to 255), or END at the end of the file.
  int get() {
    for (;;) {
      if (pos_ == len_ && !fill()) return END;
      unsigned char c = buffer_[pos_];
      if (c == 26) return END;
      ++pos_;
      if (c != '\r') return c;
    }
  }

  // Reads the characters up to the next line feed into line (carriage returns
  // dropped, the line feed not stored). Returns true when a line feed ended
  // the line, false at the end of the file, where line holds whatever came
  // after the last line feed.
  bool getLine(std::string& line);

  // Byte offset of the first character not yet read.
  [[nodiscard]] int64_t tell() const { return base_ + int64_t(pos_); }

  // Moves to a byte offset that tell() returned; false when the file cannot
  // be repositioned.
  bool seek(int64_t offset);

 private:
  bool fill();

  std::unique_ptr<InputFile> file_;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
  int64_t base_ = 0;  // file offset of buffer_[0]
  size_t nextCr_ = 0;     // index of the next carriage return in the buffer, or len_
  size_t nextCtrlZ_ = 0;  // index of the first Ctrl-Z in the buffer, or len_
};

}  // namespace platform
