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

// The line marks of sixty-four bytes of a reader's buffer (see markLines),
// bit 0 for the first byte.
struct LineMarks {
  uint64_t feeds;
  uint64_t keptStarts;
  uint64_t blanks;
  uint64_t marked;
};

class DosTextReader {
 public:
  static constexpr int END = -1;

  explicit DosTextReader(std::unique_ptr<InputFile> file);
  ~DosTextReader();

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
    if (!stopsFound_) findStops();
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
  void setStopBytes(unsigned char first, unsigned char second);

  // The text of the buffer not read yet, for a caller that finds its lines
  // itself: plain is how much of it comes before the next carriage return,
  // Ctrl-Z or stop byte (0 when the reader does not know), which may be taken
  // as it stands; the READ_AHEAD bytes after the whole text may be read as
  // well. Valid until the next read.
  const unsigned char* unreadText(size_t& plain) {
    // (Found again when near, so that the marks keep ahead of the lines.)
    if (plainEnd_ <= pos_ + PLAIN_AHEAD) findPlainEnd();
    plain = plainEnd_ > pos_ ? plainEnd_ - pos_ : 0;
    return buffer_.get() + pos_;
  }
  // Moves past n bytes of the plain text unreadText gave.
  void skip(size_t n) { pos_ += n; }

  // Line marks, for a caller that passes over some lines unread and finds
  // the others from bit masks. Once markLines has been called, the reader
  // marks each buffer sixty-four bytes at a time, as far as the caller gets:
  // the line feeds, the blanks and tabs, the cut and refused bytes, and the
  // starts of the lines that are neither empty nor start with one of the two
  // passed bytes (the lines kept). A line found from the marks ends at its
  // first cut byte; one with a refused byte before that is left to the
  // caller to read. With processorExtras the reader uses 32-byte vectors
  // and the bit count instruction where the processor has them (without,
  // tests can check the plain way on any processor).
  void markLines(unsigned char passedFirst, unsigned char passedSecond, unsigned char cut, unsigned char refused,
                 bool processorExtras = true);

  // Moves past the lines from the unread text on (which must start a line)
  // that are empty or start with a passed byte and whose line feed comes
  // within the plain text, up to the first line that does not; returns how
  // many lines it passed.
  [[gnu::noinline]] size_t passLines();

  // A line found from the marks: its text (valid until the next read), where
  // it ends (its first cut byte, or the line feed), and the bits of its
  // blanks and tabs (bit 0 for its first byte).
  struct MarkedLine {
    const unsigned char* text;
    size_t end;
    uint64_t blanks;
  };

  // What passToMarkedLine did.
  enum class Marked {
    LINE,    // passed lines and read the line after them
    PASSED,  // passed lines; the line after them is the caller's to read
    NONE,    // nothing: passLines is the way
  };

  // passLines from the marks alone (without a call when the lines passed take
  // fewer than 128 bytes, the usual case), and reads the line kept after
  // them as well when it is cut within sixty-four bytes by its line feed,
  // which lies within the plain text, and holds no refused byte before its
  // first cut byte.
  Marked passToMarkedLine(size_t& passed, MarkedLine& line) {
    if (plainEnd_ <= pos_) findPlainEnd();
    const size_t word = pos_ / MARK_BITS;
    if (plainEnd_ <= pos_) return Marked::NONE;
    if (word + 3 >= markedWords_) {
      if (!marks_) return Marked::NONE;  // (no words are marked then)
      markWords(word);
      if (word + 3 >= markedWords_) return Marked::NONE;  // near the end of the buffer
    }
    const unsigned shift = unsigned(pos_ % MARK_BITS);
    const LineMarks* const marks = marks_ + word;
    // The line kept: within the sixty-four bytes from pos_, or the sixty-four
    // after them. (Both are looked at, and one taken without a branch: which
    // it is depends on how long the lines passed are, which is hard to guess.)
    const uint64_t nearStarts = bitsFrom(marks[0].keptStarts, marks[1].keptStarts, shift);
    const uint64_t nearFeeds = bitsFrom(marks[0].feeds, marks[1].feeds, shift);
    const uint64_t farStarts = bitsFrom(marks[1].keptStarts, marks[2].keptStarts, shift);
    const uint64_t farFeeds = bitsFrom(marks[1].feeds, marks[2].feeds, shift);
    const uint64_t far = uint64_t(0) - uint64_t(nearStarts == 0);  // all ones for the far one
    uint64_t starts = nearStarts | (farStarts & far);
    uint64_t feeds = (nearFeeds & ~far) | (farFeeds & far);
    size_t count = bitCount(nearFeeds) & far;
    size_t at = MARK_BITS & far;  // where the sixty-four bits of starts and feeds begin, from pos_
    if (starts == 0) {
      const Window further = passFurther(word, shift, count + bitCount(farFeeds));
      if (further.starts == 0) return Marked::NONE;
      starts = further.starts;
      feeds = further.feeds;
      at = further.at;
      count = further.count;
    }
    const unsigned first = unsigned(__builtin_ctzll(starts));
    const size_t start = pos_ + at + first;
    // (The lines passed end within the plain text when the line kept starts
    // there at the latest.)
    if (start > plainEnd_) return Marked::NONE;
    passed = count + bitCount(feeds & ((uint64_t(1) << first) - 1));
    pos_ = start;
    // The marks from the line's start on (its words are marked: the words up
    // to two after the one at pos_ + at are).
    const unsigned lineShift = unsigned(start % MARK_BITS);
    const LineMarks* const lineMarks = marks_ + start / MARK_BITS;
    const uint64_t lineFeeds = bitsFrom(lineMarks[0].feeds, lineMarks[1].feeds, lineShift);
    if (lineFeeds == 0) return Marked::PASSED;
    const size_t size = size_t(__builtin_ctzll(lineFeeds));
    if (start + size >= plainEnd_) return Marked::PASSED;
    const uint64_t before = (uint64_t(1) << size) - 1;
    const uint64_t marked = bitsFrom(lineMarks[0].marked, lineMarks[1].marked, lineShift) & before;
    line.end = marked != 0 ? size_t(__builtin_ctzll(marked)) : size;
    // (Tested without a branch on whether the line has a comment, which is hard
    // to guess.)
    if ((marked != 0) & (buffer_[start + line.end] != markedByte_[0])) return Marked::PASSED;
    line.blanks = bitsFrom(lineMarks[0].blanks, lineMarks[1].blanks, lineShift) & before;
    line.text = buffer_.get() + start;
    pos_ = start + size + 1;
    return Marked::LINE;
  }

  // Byte offset of the first character not yet read.
  [[nodiscard]] int64_t tell() const { return base_ + int64_t(pos_); }

  // Moves to a byte offset that tell() returned; false when the file cannot
  // be repositioned.
  bool seek(int64_t offset);

 private:
  static constexpr size_t MARK_BITS = 64;
  // How near plainEnd_ may come before unreadText looks further.
  static constexpr size_t PLAIN_AHEAD = 256;
  // The sixty-four bits from bit shift (below 64) on of the 128 bits
  // high:low.
  static uint64_t bitsFrom(uint64_t low, uint64_t high, unsigned shift) {
#if defined(__x86_64__) && defined(__GNUC__)
    asm("shrdq %%cl, %1, %0" : "+r"(low) : "r"(high), "c"(shift) : "cc");
    return low;
#else
    return (low >> shift) | ((high << 1) << (63 - shift));
#endif
  }
  // The number of bits set in x, by the processor's own instruction where it
  // has one (not all the processors this is built for do).
  [[nodiscard]] size_t bitCount(uint64_t x) const {
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasBitCount_) {
      uint64_t n;
      asm("popcntq %1, %0" : "=r"(n) : "r"(x) : "cc");
      return size_t(n);
    }
#endif
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return size_t((x * 0x0101010101010101ull) >> 56);
  }
  // Marks the words from markedWords_ on, a batch at a time, so that word
  // and the three after it are marked where the text goes that far.
  void markWords(size_t word);
  // Sixty-four bits of kept starts and line feeds from pos_ + at on, and the
  // count of line feeds before them.
  struct Window {
    uint64_t starts;
    uint64_t feeds;
    size_t at;
    size_t count;
  };
  // The rest of passToMarkedLine's search for the line kept after a run of
  // 128 bytes and more, with count line feeds in them: the window at 128,
  // 192 and so on that holds a kept start, or one without where the plain
  // text or the marks end first (word and shift are pos_'s).
  [[gnu::noinline]] Window passFurther(size_t word, unsigned shift, size_t count);

  bool fill();
  // Sets plainEnd_ from the next carriage return, Ctrl-Z and stop bytes.
  [[gnu::noinline]] void findPlainEnd();
  // The first carriage return, Ctrl-Z or stop byte from byte at on, by the
  // marks, or the end of the words marked (at most the end of the text).
  [[nodiscard]] size_t plainEndFrom(size_t at) const;
  // Finds the next carriage return and Ctrl-Z from pos_ on, and without
  // marks the next stop bytes as well.
  void findStops();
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
  // Whether the next carriage return, Ctrl-Z and (without marks) stop bytes
  // below have been found since the buffer was filled: they are found when
  // first needed, and then again as the reader goes past them.
  bool stopsFound_ = false;
  size_t nextCr_ = 0;     // index of the next carriage return in the buffer, or len_
  size_t nextCtrlZ_ = 0;  // index of the next Ctrl-Z (the reader never goes past one), or len_
  unsigned char stopByte_[2] = {'\r', '\r'};
  size_t nextStop_[2] = {0, 0};  // index of the next of each stop byte in the buffer, or len_
  // The next carriage return, Ctrl-Z or stop byte as last found: the least of
  // the four above, or with marks the first the marks show, or the end of the
  // words marked when they show none (moved on as more are marked). Those
  // only move on (until the buffer is filled again), so it is never past the
  // true one; it is found again once the reader comes near it.
  size_t plainEnd_ = 0;
  // The marks of the words before markedWords_ (none until markLines), and
  // the carriage returns, Ctrl-Z and stop bytes of each of those words: the
  // two parts of markTable_.
  struct MarkTable;
  std::unique_ptr<MarkTable> markTable_;
  LineMarks* marks_ = nullptr;
  uint64_t* stops_ = nullptr;
  size_t markedWords_ = 0;
  unsigned char passedByte_[2] = {'\n', '\n'};
  unsigned char markedByte_[2] = {'\n', '\n'};  // the cut and the refused byte
  // The bytes plain text stops before, as the marks find them: the carriage
  // return, the Ctrl-Z and the stop bytes, and for the 32-byte vectors the
  // table that holds at each value of the low four bits the one of them that
  // ends in it, 0xFF where none does (no byte that looks 0xFF up matches it:
  // a shuffle gives 0 for bytes from 0x80 on). Not usable when two of them
  // share their low four bits or one is from 0x80 on.
  struct StopTable {
    unsigned char stops[4];
    alignas(16) unsigned char byte[16];
    bool usable;
  };
  StopTable stopTable_{};
  bool wideMarks_ = false;    // whether the processor marks 32 bytes at a time
  bool hasBitCount_ = false;  // whether it counts the bits of a word itself
};

}  // namespace platform
