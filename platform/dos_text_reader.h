#pragma once
// Reads a file the way DOS text mode does: carriage returns are dropped and
// a Ctrl-Z (26) ends the file. Positions are byte offsets in the file, so a
// position queried with tell() can be given to seek() after the file has
// been opened again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_scan.h"
#include "platform/platform.h"

namespace platform {

class DosTextReader {
 public:
  static constexpr int END = -1;

  explicit DosTextReader(std::unique_ptr<InputFile> file);
  ~DosTextReader();

  // The next character (0 to 255), or END at the end of the file.
  int get() {
    for (;;) {
      if (pos_ == len_ && !fill()) return END;
      const unsigned char c = static_cast<unsigned char>(buffer_[pos_]);
      if (c == 26) return END;
      ++pos_;
      if (c != '\r') return c;
    }
  }

  // The characters up to the next line feed (carriage returns dropped, the
  // line feed not part of it) as line, valid until the next read, seek or
  // hold. False at the end of the file when nothing but carriage returns
  // came after the last line feed; a last line without a line feed is a line
  // like any other.
  bool nextLine(std::string_view& line) {
    // Most lines end in LF or CR LF within the buffer and hold no other
    // carriage return: they are given where they lie.
    const char* const start = buffer_.get() + pos_;
    const size_t rest = len_ - pos_;
    const size_t at = common::findAnyOf2(start, rest, '\n', '\r');
    if (at < rest && pos_ + at < ctrlZ_) {
      if (start[at] == '\n') {
        line = std::string_view(start, at);
        pos_ += at + 1;
        return true;
      }
      if (at + 1 < rest && start[at + 1] == '\n') {
        line = std::string_view(start, at);
        pos_ += at + 2;
        return true;
      }
    }
    bool fed;
    return gatherLine(line, fed);
  }

  // Reads the characters up to the next line feed into line (carriage returns
  // dropped, the line feed not stored). Returns true when a line feed ended
  // the line, false at the end of the file, where line holds whatever came
  // after the last line feed.
  bool getLine(std::string& line);

  // Byte offset of the first character not yet read.
  [[nodiscard]] int64_t tell() const { return base_ + int64_t(pos_); }

  // Moves to a byte offset that tell() returned; false when the file cannot
  // be repositioned. Text still held in memory (see hold) is read again from
  // there, without going back to the file.
  bool seek(int64_t offset);

  // Keeps the text from offset on in memory as it is read (with an earlier
  // offset held already, from that one), so that seek can go back there
  // without the file; up to a limit, past which the reader lets go of it.
  void hold(int64_t offset);
  // Lets the held text go: it is not kept past the next fill.
  void release() { holding_ = false; }

 private:
  bool fill();
  // nextLine for every line, with the rest: a line with other carriage
  // returns, one that runs past the buffer, and the end of the file; fed
  // tells whether a line feed ended the line.
  [[gnu::noinline]] bool gatherLine(std::string_view& line, bool& fed);

  std::unique_ptr<InputFile> file_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t len_ = 0;
  int64_t base_ = 0;  // file offset of buffer_[0]
  // Index of the first Ctrl-Z in the buffer, or len_: the reader never goes
  // past one.
  size_t ctrlZ_ = 0;
  bool holding_ = false;
  int64_t held_ = 0;  // file offset of the text held
  std::string line_;  // a line that could not be given where it lies
};

}  // namespace platform
