#include "platform/dos_text_reader.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLATFORM_WIDE_MARKS 1
#endif

namespace platform {

namespace {
constexpr size_t BUFFER_SIZE = 1 << 16;
}

DosTextReader::DosTextReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(std::make_unique_for_overwrite<unsigned char[]>(BUFFER_SIZE + READ_AHEAD)) {
  std::memset(buffer_.get(), 0, READ_AHEAD);
}

namespace {

// Index of the first c in data[from, size), or size.
size_t findByte(const unsigned char* data, size_t from, size_t size, int c) {
  const void* found = from < size ? std::memchr(data + from, c, size - from) : nullptr;
  return found ? size_t(static_cast<const unsigned char*>(found) - data) : size;
}

}  // namespace

bool DosTextReader::fill() {
  base_ += int64_t(len_);
  pos_ = 0;
  len_ = file_->read(buffer_.get(), BUFFER_SIZE);
  std::memset(buffer_.get() + len_, 0, READ_AHEAD);
  nextCr_ = findByte(buffer_.get(), 0, len_, '\r');
  nextCtrlZ_ = findByte(buffer_.get(), 0, len_, 26);
  nextStop_[0] = findByte(buffer_.get(), 0, len_, stopByte_[0]);
  nextStop_[1] = findByte(buffer_.get(), 0, len_, stopByte_[1]);
  plainEnd_ = 0;
  markedWords_ = 0;
  return len_ > 0;
}

bool DosTextReader::getLine(std::string& line) {
  line.clear();
  for (;;) {
    if (pos_ == len_ && !fill()) return false;
    const unsigned char* data = buffer_.get();
    if (nextCr_ < pos_) nextCr_ = findByte(data, pos_, len_, '\r');  // get() went past it
    size_t lf = findByte(data, pos_, len_, '\n');
    size_t end = lf < nextCtrlZ_ ? lf : nextCtrlZ_;
    // Carriage returns between pos_ and end are left out.
    while (nextCr_ < end) {
      line.append(reinterpret_cast<const char*>(data) + pos_, nextCr_ - pos_);
      pos_ = nextCr_ + 1;
      nextCr_ = findByte(data, pos_, len_, '\r');
    }
    line.append(reinterpret_cast<const char*>(data) + pos_, end - pos_);
    pos_ = end;
    if (end == nextCtrlZ_ && end < len_) return false;  // the Ctrl-Z stays unread
    if (end < len_) {
      ++pos_;  // past the line feed
      return true;
    }
  }
}

bool DosTextReader::seek(int64_t offset) {
  if (offset < 0 || !file_->seek(offset)) return false;
  base_ = offset;
  pos_ = 0;
  len_ = 0;
  nextCr_ = 0;
  nextCtrlZ_ = 0;
  nextStop_[0] = nextStop_[1] = 0;
  plainEnd_ = 0;
  markedWords_ = 0;
  return true;
}

namespace {

// Words marked at a time.
constexpr size_t MARK_BATCH = 16;

// A line starts after each line feed (and at the start of the buffer), and
// is kept unless its first byte is a line feed or a passed byte: the kept
// starts of a word, from its line feeds and passed bytes and the line feeds
// of the word before.
uint64_t keptStarts(uint64_t feeds, uint64_t passedBytes, uint64_t previousFeeds) {
  return ((feeds << 1) | (previousFeeds >> 63)) & ~passedBytes;
}

// Marks words [from, to) of text; previousFeeds holds the line feeds of the
// word before from.
void markBytes(LineMarks* marks, const unsigned char* text, size_t from, size_t to, uint64_t previousFeeds,
               const unsigned char* passed, const unsigned char* marked) {
  for (size_t w = from; w < to; ++w) {
    const unsigned char* word = text + w * 64;
    uint64_t feeds = 0, starts = 0, blanks = 0, bytes = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n'), blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'),
                  a = _mm_set1_epi8(char(passed[0])), b = _mm_set1_epi8(char(passed[1])),
                  c = _mm_set1_epi8(char(marked[0])), d = _mm_set1_epi8(char(marked[1]));
    for (unsigned k = 0; k < 64; k += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word + k));
      const __m128i isFeed = _mm_cmpeq_epi8(x, lineFeed);
      feeds |= uint64_t(unsigned(_mm_movemask_epi8(isFeed))) << k;
      starts |= uint64_t(unsigned(_mm_movemask_epi8(
                    _mm_or_si128(isFeed, _mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b))))))
                << k;
      blanks |= uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, blank), _mm_cmpeq_epi8(x, tab)))))
                << k;
      bytes |= uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, c), _mm_cmpeq_epi8(x, d))))) << k;
    }
#else
    for (unsigned k = 0; k < 64; ++k) {
      const unsigned char x = word[k];
      feeds |= uint64_t(x == '\n') << k;
      starts |= uint64_t(x == '\n' || x == passed[0] || x == passed[1]) << k;
      blanks |= uint64_t(x == ' ' || x == '\t') << k;
      bytes |= uint64_t(x == marked[0] || x == marked[1]) << k;
    }
#endif
    marks[w] = LineMarks{feeds, keptStarts(feeds, starts, previousFeeds), blanks, bytes};
    previousFeeds = feeds;
  }
}

#if defined(PLATFORM_WIDE_MARKS)
// markBytes thirty-two bytes at a time.
[[gnu::target("avx2")]] void markBytesWide(LineMarks* marks, const unsigned char* text, size_t from, size_t to,
                                           uint64_t previousFeeds, const unsigned char* passed,
                                           const unsigned char* marked) {
  const __m256i lineFeed = _mm256_set1_epi8('\n'), blank = _mm256_set1_epi8(' '), tab = _mm256_set1_epi8('\t'),
                a = _mm256_set1_epi8(char(passed[0])), b = _mm256_set1_epi8(char(passed[1])),
                c = _mm256_set1_epi8(char(marked[0])), d = _mm256_set1_epi8(char(marked[1]));
  for (size_t w = from; w < to; ++w) {
    const unsigned char* word = text + w * 64;
    uint64_t feeds = 0, starts = 0, blanks = 0, bytes = 0;
    for (unsigned k = 0; k < 64; k += 32) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word + k));
      const __m256i isFeed = _mm256_cmpeq_epi8(x, lineFeed);
      feeds |= uint64_t(uint32_t(_mm256_movemask_epi8(isFeed))) << k;
      starts |= uint64_t(uint32_t(_mm256_movemask_epi8(
                    _mm256_or_si256(isFeed, _mm256_or_si256(_mm256_cmpeq_epi8(x, a), _mm256_cmpeq_epi8(x, b))))))
                << k;
      blanks |= uint64_t(uint32_t(
                    _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(x, blank), _mm256_cmpeq_epi8(x, tab)))))
                << k;
      bytes |= uint64_t(uint32_t(
                   _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(x, c), _mm256_cmpeq_epi8(x, d)))))
               << k;
    }
    marks[w] = LineMarks{feeds, keptStarts(feeds, starts, previousFeeds), blanks, bytes};
    previousFeeds = feeds;
  }
}
#endif

}  // namespace

void DosTextReader::markLines(unsigned char passedFirst, unsigned char passedSecond, unsigned char cut,
                              unsigned char refused, bool processorExtras) {
  passedByte_[0] = passedFirst;
  passedByte_[1] = passedSecond;
  markedByte_[0] = cut;
  markedByte_[1] = refused;
  // (The words of a whole buffer, the one after it, and a batch more.)
  if (!marks_) marks_ = std::make_unique_for_overwrite<LineMarks[]>(BUFFER_SIZE / MARK_BITS + 1 + MARK_BATCH);
  markedWords_ = 0;
  wideMarks_ = hasBitCount_ = false;
#if defined(PLATFORM_WIDE_MARKS)
  if (processorExtras) {
    wideMarks_ = __builtin_cpu_supports("avx2");
    hasBitCount_ = __builtin_cpu_supports("popcnt");
  }
#else
  (void)processorExtras;
#endif
}

void DosTextReader::markWords(size_t word) {
  // The words that hold text are marked from their bytes (those after the
  // text are the READ_AHEAD zeros, which are nothing marked), and the word
  // after the text has no marks but a line start at its first byte, where
  // the text ends with a line feed.
  const size_t textWords = (len_ + MARK_BITS - 1) / MARK_BITS;
  size_t last = (word > markedWords_ ? word : markedWords_) + MARK_BATCH;
  if (last > textWords + 1) last = textWords + 1;
  const size_t from = markedWords_;
  const size_t bytesTo = last < textWords ? last : textWords;
  LineMarks* const marks = marks_.get();
  const uint64_t previousFeeds = from == 0 ? uint64_t(1) << 63 : marks[from - 1].feeds;
  if (from < bytesTo) {
#if defined(PLATFORM_WIDE_MARKS)
    if (wideMarks_) {
      markBytesWide(marks, buffer_.get(), from, bytesTo, previousFeeds, passedByte_, markedByte_);
    } else {
      markBytes(marks, buffer_.get(), from, bytesTo, previousFeeds, passedByte_, markedByte_);
    }
#else
    markBytes(marks, buffer_.get(), from, bytesTo, previousFeeds, passedByte_, markedByte_);
#endif
  }
  for (size_t w = from > bytesTo ? from : bytesTo; w < last; ++w) {
    marks[w] = LineMarks{0, keptStarts(0, 0, w == 0 ? previousFeeds : marks[w - 1].feeds), 0, 0};
  }
  markedWords_ = last;
}

size_t DosTextReader::passLines() {
  if (plainEnd_ <= pos_) findPlainEnd();
  if (!marks_ || plainEnd_ <= pos_) return 0;
  const size_t end = plainEnd_;
  size_t w = pos_ / MARK_BITS;
  // (Marked ahead, so that the next lines are found without a call.)
  if (w + 3 >= markedWords_) markWords(w);
  uint64_t starts = marks_[w].keptStarts & (~uint64_t(0) << (pos_ % MARK_BITS));
  while (starts == 0 && (w + 1) * MARK_BITS < end) {
    ++w;
    if (w >= markedWords_) markWords(w);
    starts = marks_[w].keptStarts;
  }
  size_t target = starts != 0 ? w * MARK_BITS + size_t(__builtin_ctzll(starts)) : end;
  if (target >= end) {
    // Every line up to the end of the plain text is passed, but the last one
    // only if its line feed comes before that end: the lines passed end
    // after the last line feed before it.
    target = pos_;
    for (size_t v = (end - 1) / MARK_BITS;; --v) {
      uint64_t feeds = marks_[v].feeds;
      if (end - v * MARK_BITS < MARK_BITS) feeds &= (uint64_t(1) << (end - v * MARK_BITS)) - 1;
      if (v == pos_ / MARK_BITS) feeds &= ~uint64_t(0) << (pos_ % MARK_BITS);
      if (feeds != 0) {
        target = v * MARK_BITS + size_t(63 - __builtin_clzll(feeds)) + 1;
        break;
      }
      if (v == pos_ / MARK_BITS) break;
    }
  }
  // The line feeds from pos_ up to target.
  size_t passed = 0;
  for (size_t v = pos_ / MARK_BITS; v * MARK_BITS < target; ++v) {
    uint64_t feeds = marks_[v].feeds;
    if (v == pos_ / MARK_BITS) feeds &= ~uint64_t(0) << (pos_ % MARK_BITS);
    if (target - v * MARK_BITS < MARK_BITS) feeds &= (uint64_t(1) << (target - v * MARK_BITS)) - 1;
    passed += bitCount(feeds);
  }
  pos_ = target;
  return passed;
}

}  // namespace platform
