#include "platform/dos_text_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr size_t BUFFER_SIZE = size_t(1) << 16;
// The most text hold keeps in memory; past it the reader lets go, and seek
// goes back to the file.
constexpr size_t HOLD_LIMIT = size_t(1) << 22;

// The carriage returns of the sixteen bytes at p that are left out of the
// text: those not right before a line feed (p[16] must be readable too); of
// BLOCKS sixteens from p gathered into one mask.
template <int BLOCKS = 1>
uint32_t leftOut(const char* p) {
  return common::unpairedMask<BLOCKS>(p, '\r', '\n');
}

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)),
      buffer_(std::make_unique_for_overwrite<char[]>(BUFFER_SIZE + 16)),
      capacity_(BUFFER_SIZE + 16) {}

DosTextReader::~DosTextReader() = default;

size_t DosTextReader::indexOf(int64_t raw) const {
  const size_t before = size_t(std::lower_bound(dropped_.begin(), dropped_.end(), uint64_t(raw)) - dropped_.begin());
  return size_t(raw) - before;
}

size_t DosTextReader::droppedBefore(size_t index) const {
  // (Those whose offset, less the ones before them, is index at most.)
  size_t low = 0;
  size_t high = dropped_.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (dropped_[middle] - middle <= index) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

int64_t DosTextReader::tell() const { return base_ + int64_t(pos_ + droppedBefore(pos_)); }

void DosTextReader::fill() {
  // The buffer grows when what it keeps leaves less than half of it to read
  // into (and 80 bytes of room after the bytes read, see below).
  if (capacity_ - len_ < BUFFER_SIZE / 2 + 80) {
    const size_t capacity = std::max(capacity_ * 2, len_ + BUFFER_SIZE + 80);
    std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(bigger.get(), buffer_.get(), len_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }
  char* const text = buffer_.get();
  char* const read = text + len_;
  // (The first read after opening or repositioning is short, as a file may
  // be left again soon after, and each one after it twice as long.)
  const size_t got = file_->read(read, std::min(capacity_ - len_ - 80, readSize_));
  readSize_ = std::min(readSize_ * 2, BUFFER_SIZE);
  if (got == 0) {
    ended_ = true;
    return;
  }
  // The bytes read are made text where they lie: a Ctrl-Z ends the text,
  // and carriage returns are left out (and noted with their offsets from
  // base_: the offset of the first byte read counts every character before
  // it and every carriage return left out), but for one right before a line
  // feed read with it, which stays where it is for the line to end before
  // it (see lineLength).
  const size_t start = len_ + dropped_.size();
  char* end = read + got;
  if (void* ctrlZ = std::memchr(read, 26, got)) {
    end = static_cast<char*>(ctrlZ);
    ended_ = true;
  }
  // (Most texts hold no carriage return, or one only before each line feed.)
  const char* const cr = static_cast<const char*>(std::memchr(read, '\r', size_t(end - read)));
  char* first = end;
  if (cr) {
    // (Sixty-four bytes a step, then sixteen; a carriage return put after
    // the text ends the search there.)
    std::memset(end, 0, 65);
    *end = '\r';
    const char* p = cr;
    while (leftOut<4>(p) == 0) p += 64;
    while (leftOut(p) == 0) p += 16;
    first = read + (p - read) + std::countr_zero(leftOut(p));
  }
  if (first >= end) {
    len_ = size_t(end - text);
    return;
  }
  // The bytes after the first one left out move up GAP bytes, then back down
  // without those left out sixteen bytes at a time: a block written so never
  // reaches a byte not read yet.
  constexpr size_t GAP = 15;
  std::memmove(first + 1 + GAP, first + 1, size_t(end - first - 1));
  end += GAP;
  std::memset(end, 0, 17);
  dropped_.push_back(uint32_t(start + size_t(first - read)));
  const char* in = first + 1 + GAP;
  char* out = first;
  while (in < end) {
    const common::Bytes16 block(in);
    block.store(out);
    const uint32_t crs = leftOut(in);
    const size_t run = crs != 0 ? size_t(std::countr_zero(crs)) : 16;
    in += run;
    out += run;
    if (crs != 0) {
      dropped_.push_back(uint32_t(start + size_t(in - GAP - read)));
      ++in;
    }
  }
  // (The last block may have gone past the end.)
  len_ = size_t(out - (in - end) - text);
}

bool DosTextReader::more() {
  if (ended_) return false;
  // The text taken goes, but for the text held; the rest moves to the start.
  size_t keep = pos_;
  if (holding_ && held_ >= base_) {
    keep = std::min(keep, indexOf(held_ - base_));
    if (len_ - keep > HOLD_LIMIT) {
      holding_ = false;
      keep = pos_;
    }
  }
  if (keep != 0) {
    // The carriage returns left out before the character at keep go too.
    size_t gone = droppedBefore(keep);
    const size_t shift = keep + gone;
    dropped_.erase(dropped_.begin(), dropped_.begin() + std::ptrdiff_t(gone));
    for (uint32_t& offset : dropped_) offset -= uint32_t(shift);
    std::memmove(buffer_.get(), buffer_.get() + keep, len_ - keep);
    base_ += int64_t(shift);
    pos_ -= keep;
    len_ -= keep;
  }
  const size_t before = len_;
  while (!ended_ && len_ == before) fill();
  return len_ > before;
}

bool DosTextReader::lineAtEnd(std::string_view& line, bool* fed) {
  size_t searched = len_ - pos_;
  while (more()) {
    const char* const start = buffer_.get() + pos_;
    const size_t size = len_ - pos_;
    const size_t feed = searched + common::findFirstOf(start + searched, size - searched, '\n');
    if (feed < size) {
      line = std::string_view(start, lineLength(start, feed));
      pos_ += feed + 1;
      if (fed) *fed = true;
      return true;
    }
    searched = size;
  }
  if (fed) *fed = false;
  line = std::string_view(buffer_.get() + pos_, len_ - pos_);
  pos_ = len_;
  return !line.empty();
}

bool DosTextReader::getLine(std::string& line) {
  const std::string_view text = window();
  const size_t feed = common::findFirstOf(text.data(), text.size(), '\n');
  bool fed = true;
  std::string_view view(text.data(), lineLength(text.data(), feed));
  if (feed < text.size()) {
    pos_ += feed + 1;
  } else {
    lineAtEnd(view, &fed);
  }
  line.assign(view);
  return fed;
}

bool DosTextReader::seek(int64_t offset) {
  // Text in memory is read again from there: the text up to the end of what
  // was read (or to the Ctrl-Z that ended it), as the file would give it.
  if (offset >= base_ && offset - base_ <= int64_t(len_ + dropped_.size())) {
    pos_ = indexOf(offset - base_);
    return true;
  }
  if (offset < 0 || !file_->seek(offset)) return false;
  base_ = offset;
  readSize_ = FIRST_READ;
  pos_ = len_ = 0;
  dropped_.clear();
  ended_ = false;
  return true;
}

bool DosTextReader::resume(std::unique_ptr<InputFile> file) {
  file_ = std::move(file);
  // (Every byte read is in the buffer, a carriage return left out of it, or
  // before base_.)
  return ended_ || file_->seek(base_ + int64_t(len_ + dropped_.size()));
}

void DosTextReader::hold(int64_t offset) {
  // (An offset held that is no longer in memory holds nothing.)
  if (!holding_ || offset < held_ || held_ < base_) held_ = offset;
  holding_ = true;
}

}  // namespace platform
