#pragma once
// Reads a file the way DOS text mode does: carriage returns are dropped and
// a Ctrl-Z (26) ends the file. The text is read ahead into a window, which a
// caller may search itself. Positions are byte offsets in the file, so a
// position queried with tell() can be given to seek() after the file has
// been opened again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
      if (pos_ == len_ && !more()) return END;
      const unsigned char c = static_cast<unsigned char>(buffer_[pos_++]);
      if (c != '\r') return c;
    }
  }

  // The text read ahead and not taken yet, as DOS text mode gives it,
  // nothing from a Ctrl-Z on, and no carriage return but for some right
  // before a line feed, which are no part of the line they end (see
  // lineLength). Valid until the next read, more, seek or hold; empty once
  // everything is taken (more may then read further).
  [[nodiscard]] std::string_view window() const { return std::string_view(buffer_.get() + pos_, len_ - pos_); }
  // Takes the first n characters of the window.
  void take(size_t n) { pos_ += n; }
  // Reads further into the window, which keeps what it holds; false at the
  // end of the text.
  bool more();

  // The length of the line of text whose line feed is at feed.
  [[nodiscard]] static size_t lineLength(const char* text, size_t feed) {
    return feed != 0 && text[feed - 1] == '\r' ? feed - 1 : feed;
  }

  // The characters up to the next line feed (the line feed not part of it)
  // as line, valid as the window is; false at the end of the text. A last
  // line without a line feed is a line like any other.
  bool nextLine(std::string_view& line) {
    const std::string_view text = window();
    const size_t feed = common::findFirstOf(text.data(), text.size(), '\n');
    if (feed == text.size()) return lineAtEnd(line);
    line = std::string_view(text.data(), lineLength(text.data(), feed));
    pos_ += feed + 1;
    return true;
  }

  // Reads the characters up to the next line feed into line (the line feed
  // not stored). Returns true when a line feed ended the line, false at the
  // end of the file, where line holds whatever came after the last line
  // feed.
  bool getLine(std::string& line);

  // Byte offset of the first character not yet taken.
  [[nodiscard]] int64_t tell() const;

  // Moves to a byte offset that tell() returned; false when the file cannot
  // be repositioned. Text still held in memory (see hold) is read again from
  // there, without going back to the file.
  bool seek(int64_t offset);

  // Keeps the text from offset on in memory as it is read (with an earlier
  // offset held already, from that one), so that seek can go back there
  // without the file; up to a limit, past which the reader lets go of it.
  void hold(int64_t offset);
  // Lets the held text go: it is not kept past the next read from the file.
  void release() { holding_ = false; }
  [[nodiscard]] bool holding() const { return holding_; }
  // The memory the reader's text takes.
  [[nodiscard]] size_t footprint() const { return capacity_ + dropped_.capacity() * sizeof(uint32_t); }

  // Closes the file and keeps the text read from it, for resume to go on
  // with the file opened again: the file goes on from the first byte not
  // read yet, and a position in the text kept is read from memory as before.
  void suspend() { file_.reset(); }
  // False when file cannot be positioned there.
  [[nodiscard]] bool resume(std::unique_ptr<InputFile> file);

 private:
  // nextLine for a line that ends beyond the window (or at the end of the
  // text): fed tells whether a line feed ended it.
  [[gnu::noinline]] bool lineAtEnd(std::string_view& line, bool* fed = nullptr);
  // The index in the buffer of the character at the file offset base_ +
  // raw, or of the first one after it when a carriage return was left out
  // there.
  [[nodiscard]] size_t indexOf(int64_t raw) const;
  // How many of the carriage returns left out come before the character at
  // index in the buffer.
  [[nodiscard]] size_t droppedBefore(size_t index) const;
  // Reads the file into the buffer from len_ on.
  void fill();

  std::unique_ptr<InputFile> file_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t len_ = 0;
  int64_t base_ = 0;  // file offset of the buffer's first byte
  // The carriage returns left out of the buffer's text: the file offset of
  // each from base_ on, in order.
  std::vector<uint32_t> dropped_;
  static constexpr size_t FIRST_READ = 4096;
  size_t readSize_ = FIRST_READ;  // the most the next read takes from the file
  bool ended_ = false;            // the end of the file or a Ctrl-Z was read
  bool holding_ = false;
  int64_t held_ = 0;  // file offset of the text held
};

}  // namespace platform
