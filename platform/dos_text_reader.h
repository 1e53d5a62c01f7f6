#pragma once
// Reads a file character by character the way DOS text mode does: carriage
// returns are dropped and a Ctrl-Z (26) ends the file. Positions are byte
// offsets in the file, so a position queried with tell() can be given to
// seek() after the file has been opened again.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

  // Bytes that may be read from the start of a line nextLineInBuffer gives,
  // past its end as well: what lies beyond the text read so far is zero.
  static constexpr size_t READ_AHEAD = 64;

  // The common case of getLine without a copy: when the next line and its
  // line feed are already in the buffer and the line holds no carriage
  // return or Ctrl-Z, line views it (valid until the next read) and the
  // reader moves past it. Otherwise nothing is read and the result is false;
  // getLine then does the work.
  bool nextLineInBuffer(std::string_view& line) {
    if (pos_ == len_) return false;
    const unsigned char* start = buffer_.get() + pos_;
    size_t lf = findLineFeed(start, len_ - pos_);
    if (lf == len_ - pos_) return false;
    lf += pos_;
    if (nextCr_ < pos_ || nextCtrlZ_ < lf) return false;
    size_t end = lf;
    if (nextCr_ < lf) {
      // A line that ends in CR LF, the DOS way, is common enough to take here.
      if (nextCr_ + 1 != lf) return false;
      end = nextCr_;
      nextCr_ = findNext('\r', lf + 1);
    }
    line = std::string_view(reinterpret_cast<const char*>(start), end - pos_);
    pos_ = lf + 1;
    return true;
  }

  // Two bytes that unreadText's plain text stops before as well (bytes its
  // caller treats apart and would rather not look for in every line).
  void setStopBytes(unsigned char first, unsigned char second) {
    stopByte_[0] = first;
    stopByte_[1] = second;
    nextStop_[0] = nextStop_[1] = 0;
    plainEnd_ = 0;
  }

  // The text of the buffer not read yet, for a caller that finds its lines
  // itself: plain is how much of it comes before the next carriage return,
  // Ctrl-Z or stop byte (0 when the reader does not know), which may be taken
  // as it stands; the READ_AHEAD bytes after the whole text may be read as
  // well. Valid until the next read.
  const unsigned char* unreadText(size_t& plain) {
    if (plainEnd_ <= pos_) findPlainEnd();
    plain = plainEnd_ > pos_ ? plainEnd_ - pos_ : 0;
    return buffer_.get() + pos_;
  }
  // Moves past n bytes of the plain text unreadText gave.
  void skip(size_t n) { pos_ += n; }

  // Byte offset of the first character not yet read.
  [[nodiscard]] int64_t tell() const { return base_ + int64_t(pos_); }

  // Moves to a byte offset that tell() returned; false when the file cannot
  // be repositioned.
  bool seek(int64_t offset);

 private:
  bool fill();
  // Sets plainEnd_ from the next carriage return, Ctrl-Z and stop bytes.
  void findPlainEnd() {
    for (int k = 0; k < 2; ++k) {
      // (Found again only once the reader has gone past it.)
      if (nextStop_[k] < pos_) nextStop_[k] = findNext(stopByte_[k], pos_);
    }
    size_t stop = nextCr_ < nextCtrlZ_ ? nextCr_ : nextCtrlZ_;
    if (nextStop_[0] < stop) stop = nextStop_[0];
    if (nextStop_[1] < stop) stop = nextStop_[1];
    plainEnd_ = stop;
  }
  // Offset of the first line feed in data[0, size), or size; the READ_AHEAD
  // bytes after the text let the search go sixteen bytes at a time.
  static size_t findLineFeed(const unsigned char* data, size_t size) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (size_t i = 0; i < size; i += 16) {
      unsigned hits = unsigned(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), lineFeed)));
      if (hits != 0) {
        size_t at = i + size_t(__builtin_ctz(hits));
        return at < size ? at : size;
      }
    }
    return size;
#else
    const void* found = std::memchr(data, '\n', size);
    return found ? size_t(static_cast<const unsigned char*>(found) - data) : size;
#endif
  }
  // Index of the first c at or after from in the buffer, or len_.
  size_t findNext(int c, size_t from) const {
    const void* found = from < len_ ? std::memchr(buffer_.get() + from, c, len_ - from) : nullptr;
    return found ? size_t(static_cast<const unsigned char*>(found) - buffer_.get()) : len_;
  }

  std::unique_ptr<InputFile> file_;
  // Not cleared: only what a read fills, and the READ_AHEAD bytes after it,
  // are ever looked at (and so only that much of it needs memory).
  std::unique_ptr<unsigned char[]> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
  int64_t base_ = 0;  // file offset of buffer_[0]
  size_t nextCr_ = 0;     // index of the next carriage return in the buffer, or len_
  size_t nextCtrlZ_ = 0;  // index of the first Ctrl-Z in the buffer, or len_
  unsigned char stopByte_[2] = {'\r', '\r'};
  size_t nextStop_[2] = {0, 0};  // index of the next of each stop byte in the buffer, or len_
  // The least of the four above as last found. Those only move on (until the
  // buffer is filled again), so it is never past the true one; it is found
  // again once the reader reaches it.
  size_t plainEnd_ = 0;
};

}  // namespace platform
