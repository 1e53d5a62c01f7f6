#include "platform/dos_text_reader.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLATFORM_WIDE_MARKS 1
#endif

namespace platform {

namespace {
constexpr size_t BUFFER_SIZE = 1 << 16;
// Words marked at a time.
constexpr size_t MARK_BATCH = 16;
}

// (One block, so that the heap has one piece fewer to find room for.)
struct DosTextReader::MarkTable {
  // The words of a whole buffer, the one after it, and a batch more.
  static constexpr size_t WORDS = BUFFER_SIZE / MARK_BITS + 1 + MARK_BATCH;
  LineMarks marks[WORDS];
  uint64_t stops[WORDS];
};

DosTextReader::~DosTextReader() = default;

DosTextReader::DosTextReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(std::make_unique_for_overwrite<unsigned char[]>(BUFFER_SIZE + READ_AHEAD)) {
  std::memset(buffer_.get(), 0, READ_AHEAD);
  setStopBytes('\r', '\r');
}

void DosTextReader::setStopBytes(unsigned char first, unsigned char second) {
  stopByte_[0] = first;
  stopByte_[1] = second;
  StopTable& table = stopTable_;
  const unsigned char stops[4] = {'\r', 26, first, second};
  std::memcpy(table.stops, stops, sizeof stops);
  std::memset(table.byte, 0xFF, sizeof table.byte);
  table.usable = true;
  for (unsigned char c : stops) {
    unsigned char& entry = table.byte[c & 15];
    if (c >= 0x80 || (entry != 0xFF && entry != c)) table.usable = false;
    entry = c;
  }
  stopsFound_ = false;
  plainEnd_ = 0;
  markedWords_ = 0;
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
  stopsFound_ = false;
  plainEnd_ = 0;
  markedWords_ = 0;
  return len_ > 0;
}

bool DosTextReader::getLine(std::string& line) {
  line.clear();
  for (;;) {
    if (pos_ == len_ && !fill()) return false;
    const unsigned char* data = buffer_.get();
    const size_t lf = findByte(data, pos_, len_, '\n');
    const size_t end = findByte(data, pos_, lf, 26);
    // Carriage returns between pos_ and end are left out.
    for (size_t cr = findByte(data, pos_, end, '\r'); cr < end; cr = findByte(data, pos_, end, '\r')) {
      line.append(reinterpret_cast<const char*>(data) + pos_, cr - pos_);
      pos_ = cr + 1;
    }
    line.append(reinterpret_cast<const char*>(data) + pos_, end - pos_);
    pos_ = end;
    if (end < lf) return false;  // the Ctrl-Z stays unread
    if (end < len_) {
      ++pos_;  // past the line feed
      return true;
    }
  }
}

void DosTextReader::findStops() {
  nextCr_ = findNext('\r', pos_);
  nextCtrlZ_ = findNext(26, pos_);
  // (With marks the stop bytes are found from them.)
  for (int k = 0; k < 2; ++k) nextStop_[k] = marks_ ? len_ : findNext(stopByte_[k], pos_);
  stopsFound_ = true;
}

void DosTextReader::findPlainEnd() {
  if (marks_) {
    // (Marked well ahead, so that the lines after this one are found without
    // looking again.)
    const size_t word = pos_ / MARK_BITS;
    if (word + MARK_BATCH / 2 >= markedWords_) markWords(word);
    // (The reader has gone past it: found again from here.)
    if (plainEnd_ <= pos_) plainEnd_ = plainEndFrom(pos_);
    return;
  }
  if (!stopsFound_) findStops();
  for (int k = 0; k < 2; ++k) {
    // (Found again only once the reader has gone past it.)
    if (nextStop_[k] < pos_) nextStop_[k] = findNext(stopByte_[k], pos_);
  }
  size_t stop = nextCr_ < nextCtrlZ_ ? nextCr_ : nextCtrlZ_;
  if (nextStop_[0] < stop) stop = nextStop_[0];
  if (nextStop_[1] < stop) stop = nextStop_[1];
  plainEnd_ = stop;
}

size_t DosTextReader::plainEndFrom(size_t at) const {
  const size_t marked = markedWords_ * MARK_BITS;
  const size_t end = marked < len_ ? marked : len_;
  for (size_t w = at / MARK_BITS; w * MARK_BITS < end; ++w) {
    uint64_t bits = stops_[w];
    if (w == at / MARK_BITS) bits &= ~uint64_t(0) << (at % MARK_BITS);
    if (bits != 0) {
      const size_t stop = w * MARK_BITS + size_t(__builtin_ctzll(bits));
      return stop < end ? stop : end;
    }
  }
  return end;
}

bool DosTextReader::seek(int64_t offset) {
  if (offset < 0 || !file_->seek(offset)) return false;
  base_ = offset;
  pos_ = 0;
  len_ = 0;
  stopsFound_ = false;
  plainEnd_ = 0;
  markedWords_ = 0;
  return true;
}

namespace {

// A line starts after each line feed (and at the start of the buffer), and
// is kept unless its first byte is a line feed or a passed byte: the kept
// starts of a word, from its line feeds and passed bytes and the line feeds
// of the word before.
uint64_t keptStarts(uint64_t feeds, uint64_t passedBytes, uint64_t previousFeeds) {
  return ((feeds << 1) | (previousFeeds >> 63)) & ~passedBytes;
}

// Marks words [from, to) of text, and in stops their stop bytes (the four of
// stopBytes); previousFeeds holds the line feeds of the word before from.
// Returns the stops of all those words together.
uint64_t markBytes(LineMarks* marks, uint64_t* stops, const unsigned char* text, size_t from, size_t to,
                   uint64_t previousFeeds, const unsigned char* passed, const unsigned char* marked,
                   const unsigned char* stopBytes) {
  uint64_t any = 0;
  for (size_t w = from; w < to; ++w) {
    const unsigned char* word = text + w * 64;
    uint64_t feeds = 0, starts = 0, blanks = 0, bytes = 0, stopped = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n'), blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'),
                  a = _mm_set1_epi8(char(passed[0])), b = _mm_set1_epi8(char(passed[1])),
                  c = _mm_set1_epi8(char(marked[0])), d = _mm_set1_epi8(char(marked[1])),
                  e = _mm_set1_epi8(char(stopBytes[0])), f = _mm_set1_epi8(char(stopBytes[1])),
                  g = _mm_set1_epi8(char(stopBytes[2])), h = _mm_set1_epi8(char(stopBytes[3]));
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
      stopped |= uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, e), _mm_cmpeq_epi8(x, f)),
                                                                  _mm_or_si128(_mm_cmpeq_epi8(x, g), _mm_cmpeq_epi8(x, h))))))
                 << k;
    }
#else
    for (unsigned k = 0; k < 64; ++k) {
      const unsigned char x = word[k];
      feeds |= uint64_t(x == '\n') << k;
      starts |= uint64_t(x == '\n' || x == passed[0] || x == passed[1]) << k;
      blanks |= uint64_t(x == ' ' || x == '\t') << k;
      bytes |= uint64_t(x == marked[0] || x == marked[1]) << k;
      stopped |= uint64_t(x == stopBytes[0] || x == stopBytes[1] || x == stopBytes[2] || x == stopBytes[3]) << k;
    }
#endif
    marks[w] = LineMarks{feeds, keptStarts(feeds, starts, previousFeeds), blanks, bytes};
    stops[w] = stopped;
    any |= stopped;
    previousFeeds = feeds;
  }
  return any;
}

#if defined(PLATFORM_WIDE_MARKS)
// markBytes thirty-two bytes at a time, with the stop bytes found from a
// table by the low four bits of each byte (see StopTable).
[[gnu::target("avx2")]] uint64_t markBytesWide(LineMarks* marks, uint64_t* stops, const unsigned char* text,
                                               size_t from, size_t to, uint64_t previousFeeds,
                                               const unsigned char* passed, const unsigned char* marked,
                                               const unsigned char* stopTable) {
  const __m256i lineFeed = _mm256_set1_epi8('\n'), blank = _mm256_set1_epi8(' '), tab = _mm256_set1_epi8('\t'),
                a = _mm256_set1_epi8(char(passed[0])), b = _mm256_set1_epi8(char(passed[1])),
                c = _mm256_set1_epi8(char(marked[0])), d = _mm256_set1_epi8(char(marked[1])),
                table = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stopTable)));
  uint64_t any = 0;
  for (size_t w = from; w < to; ++w) {
    const unsigned char* word = text + w * 64;
    uint64_t feeds = 0, starts = 0, blanks = 0, bytes = 0, stopped = 0;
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
      stopped |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, x), x)))) << k;
    }
    marks[w] = LineMarks{feeds, keptStarts(feeds, starts, previousFeeds), blanks, bytes};
    stops[w] = stopped;
    any |= stopped;
    previousFeeds = feeds;
  }
  return any;
}
#endif

}  // namespace

void DosTextReader::markLines(unsigned char passedFirst, unsigned char passedSecond, unsigned char cut,
                              unsigned char refused, bool processorExtras) {
  passedByte_[0] = passedFirst;
  passedByte_[1] = passedSecond;
  markedByte_[0] = cut;
  markedByte_[1] = refused;
  if (!markTable_) {
    markTable_ = std::make_unique_for_overwrite<MarkTable>();
    marks_ = markTable_->marks;
    stops_ = markTable_->stops;
  }
  markedWords_ = 0;
  plainEnd_ = 0;
  stopsFound_ = false;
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
  // text are the READ_AHEAD zeros, which mark nothing but stops where NUL is
  // a stop byte, and the plain text ends at the text's end anyway), and the word
  // after the text has no marks but a line start at its first byte, where
  // the text ends with a line feed.
  const size_t textWords = (len_ + MARK_BITS - 1) / MARK_BITS;
  size_t last = (word > markedWords_ ? word : markedWords_) + MARK_BATCH;
  if (last > textWords + 1) last = textWords + 1;
  const size_t from = markedWords_;
  const size_t bytesTo = last < textWords ? last : textWords;
  LineMarks* const marks = marks_;
  const uint64_t previousFeeds = from == 0 ? uint64_t(1) << 63 : marks[from - 1].feeds;
  uint64_t stops = 0;
  if (from < bytesTo) {
#if defined(PLATFORM_WIDE_MARKS)
    if (wideMarks_ && stopTable_.usable) {
      stops = markBytesWide(marks, stops_, buffer_.get(), from, bytesTo, previousFeeds, passedByte_,
                            markedByte_, stopTable_.byte);
    } else {
      stops = markBytes(marks, stops_, buffer_.get(), from, bytesTo, previousFeeds, passedByte_, markedByte_,
                        stopTable_.stops);
    }
#else
    stops = markBytes(marks, stops_, buffer_.get(), from, bytesTo, previousFeeds, passedByte_, markedByte_,
                      stopTable_.stops);
#endif
  }
  for (size_t w = from > bytesTo ? from : bytesTo; w < last; ++w) {
    marks[w] = LineMarks{0, keptStarts(0, 0, w == 0 ? previousFeeds : marks[w - 1].feeds), 0, 0};
    stops_[w] = 0;
  }
  markedWords_ = last;
  // A plain end that was only the end of the words marked moves on with it.
  const size_t markedEnd = from * MARK_BITS < len_ ? from * MARK_BITS : len_;
  if (plainEnd_ == markedEnd && plainEnd_ >= pos_) {
    const size_t end = last * MARK_BITS < len_ ? last * MARK_BITS : len_;
    plainEnd_ = stops != 0 ? plainEndFrom(markedEnd) : end;
  }
}

DosTextReader::Window DosTextReader::passFurther(size_t word, unsigned shift, size_t count) {
  for (size_t at = 2 * MARK_BITS;; at += MARK_BITS) {
    if (pos_ + at >= plainEnd_) return Window{0, 0, at, count};
    const size_t w = word + at / MARK_BITS;
    // (The words of a line that starts in these bits are marked as well.)
    if (w + 2 >= markedWords_) {
      markWords(w);
      if (w + 2 >= markedWords_) return Window{0, 0, at, count};  // near the end of the buffer
    }
    const uint64_t starts = bitsFrom(marks_[w].keptStarts, marks_[w + 1].keptStarts, shift);
    const uint64_t feeds = bitsFrom(marks_[w].feeds, marks_[w + 1].feeds, shift);
    if (starts != 0) return Window{starts, feeds, at, count};
    count += bitCount(feeds);
  }
}

size_t DosTextReader::passLines() {
  if (plainEnd_ <= pos_) findPlainEnd();
  if (!marks_ || plainEnd_ <= pos_) return 0;
  size_t w = pos_ / MARK_BITS;
  // (Marked ahead, so that the next lines are found without a call; the
  // plain end moves on with the marks.)
  if (w + 3 >= markedWords_) markWords(w);
  uint64_t starts = marks_[w].keptStarts & (~uint64_t(0) << (pos_ % MARK_BITS));
  while (starts == 0 && (w + 1) * MARK_BITS < plainEnd_) {
    ++w;
    if (w + 3 >= markedWords_) markWords(w);
    starts = marks_[w].keptStarts;
  }
  const size_t end = plainEnd_;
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
