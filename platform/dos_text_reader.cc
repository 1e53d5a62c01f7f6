#include "platform/dos_text_reader.h"

#include <cstring>

namespace platform {

namespace {

constexpr size_t BUFFER_SIZE = size_t(1) << 16;
// The most text hold keeps in memory; past it the reader lets go, and seek
// goes back to the file.
constexpr size_t HOLD_LIMIT = size_t(1) << 22;

// Index of the first c in data[from, to), or to.
size_t findByte(const char* data, size_t from, size_t to, int c) {
  const void* found = from < to ? std::memchr(data + from, c, to - from) : nullptr;
  return found ? size_t(static_cast<const char*>(found) - data) : to;
}

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(std::make_unique_for_overwrite<char[]>(BUFFER_SIZE)), capacity_(BUFFER_SIZE) {}

DosTextReader::~DosTextReader() = default;

bool DosTextReader::fill() {
  // (Only called once everything in the buffer is read, which holds no
  // Ctrl-Z then.) The text held stays, moved to the start of the buffer.
  size_t keep = 0;
  if (holding_ && held_ >= base_ && held_ - base_ <= int64_t(len_)) keep = len_ - size_t(held_ - base_);
  if (keep > HOLD_LIMIT) {
    holding_ = false;
    keep = 0;
  }
  if (keep + BUFFER_SIZE > capacity_) {
    const size_t capacity = capacity_ * 2 >= keep + BUFFER_SIZE ? capacity_ * 2 : keep + BUFFER_SIZE;
    std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(bigger.get(), buffer_.get() + len_ - keep, keep);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  } else if (keep != 0) {
    std::memmove(buffer_.get(), buffer_.get() + len_ - keep, keep);
  }
  base_ += int64_t(len_ - keep);
  pos_ = keep;
  const size_t got = file_->read(buffer_.get() + keep, BUFFER_SIZE);
  len_ = keep + got;
  ctrlZ_ = findByte(buffer_.get(), keep, len_, 26);
  return got > 0;
}

bool DosTextReader::gatherLine(std::string_view& line, bool& fed) {
  line_.clear();
  fed = false;
  for (;;) {
    if (pos_ == len_ && !fill()) break;
    const char* const data = buffer_.get();
    const size_t feed = findByte(data, pos_, ctrlZ_, '\n');
    // The text up to the line feed or the Ctrl-Z, its carriage returns left
    // out.
    for (size_t cr = findByte(data, pos_, feed, '\r'); pos_ < feed; cr = findByte(data, pos_, feed, '\r')) {
      line_.append(data + pos_, cr - pos_);
      pos_ = cr < feed ? cr + 1 : feed;
    }
    if (feed < ctrlZ_) {
      ++pos_;
      fed = true;
      break;
    }
    if (ctrlZ_ < len_) break;  // the Ctrl-Z stays unread
  }
  line = line_;
  return fed || !line_.empty();
}

bool DosTextReader::getLine(std::string& line) {
  std::string_view view;
  bool fed;
  gatherLine(view, fed);
  line.assign(view);
  return fed;
}

bool DosTextReader::seek(int64_t offset) {
  // (Held text is read again up to its first Ctrl-Z, as the file would be.)
  if (offset >= base_ && offset - base_ <= int64_t(ctrlZ_)) {
    pos_ = size_t(offset - base_);
    return true;
  }
  if (offset < 0 || !file_->seek(offset)) return false;
  base_ = offset;
  pos_ = len_ = ctrlZ_ = 0;
  return true;
}

void DosTextReader::hold(int64_t offset) {
  // (An offset held that is no longer in memory holds nothing.)
  if (!holding_ || offset < held_ || held_ < base_) held_ = offset;
  holding_ = true;
}

}  // namespace platform
