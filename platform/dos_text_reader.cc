#include "platform/dos_text_reader.h"

#include <cstring>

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
  return true;
}

}  // namespace platform
