#include "platform/text_writer.h"

namespace platform {

namespace {
constexpr size_t FLUSH_SIZE = 1 << 16;
}

DosTextWriter::~DosTextWriter() { close(); }

void DosTextWriter::write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') pending_ += '\r';
    pending_ += c;
  }
  if (pending_.size() >= FLUSH_SIZE) flush();
}

void DosTextWriter::flush() {
  if (!file_ || pending_.empty()) return;
  if (!file_->write(pending_.data(), pending_.size())) failed_ = true;
  pending_.clear();
}

bool DosTextWriter::close() {
  if (!file_) return !failed_;
  flush();
  if (!file_->close()) failed_ = true;
  file_.reset();
  return !failed_;
}

}  // namespace platform
