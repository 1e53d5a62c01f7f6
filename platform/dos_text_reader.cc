#include "platform/dos_text_reader.h"

namespace platform {

namespace {
constexpr size_t BUFFER_SIZE = 1 << 16;
}

DosTextReader::DosTextReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(BUFFER_SIZE) {}

bool DosTextReader::fill() {
  base_ += int64_t(len_);
  pos_ = 0;
  len_ = file_->read(buffer_.data(), buffer_.size());
  return len_ > 0;
}

bool DosTextReader::seek(int64_t offset) {
  if (offset < 0 || !file_->seek(offset)) return false;
  base_ = offset;
  pos_ = 0;
  len_ = 0;
  return true;
}

}  // namespace platform
