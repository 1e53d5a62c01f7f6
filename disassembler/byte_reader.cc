#include "disassembler/byte_reader.h"

#include <cstring>

namespace delovan {

namespace {
constexpr size_t BUFFER_SIZE = 1 << 16;
}

ByteReader::ByteReader(std::unique_ptr<platform::InputFile> file) : file_(std::move(file)), buffer_(BUFFER_SIZE) {}

int ByteReader::peek(size_t ahead) {
  while (end_ - pos_ <= ahead && !atEnd_) fill();
  return ahead < end_ - pos_ ? buffer_[pos_ + ahead] : -1;
}

void ByteReader::skip(size_t count) { pos_ = count < end_ - pos_ ? pos_ + count : end_; }

bool ByteReader::rewind() {
  pos_ = end_ = 0;
  atEnd_ = false;
  return file_->seek(0);
}

void ByteReader::fill() {
  size_t kept = end_ - pos_;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
    pos_ = 0;
    end_ = kept;
  }
  size_t got = file_->read(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) {
    atEnd_ = true;
  } else {
    end_ += got;
  }
}

}  // namespace delovan
