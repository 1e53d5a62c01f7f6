#include "platform/text_writer.h"

namespace platform {

namespace {
constexpr size_t FLUSH_SIZE = 1 << 16;
}

DosTextWriter::~DosTextWriter() { close(); }

void DosTextWriter::write(std::string_view text) {
  for (;;) {
    size_t lf = text.find('\n');
    if (lf == std::string_view::npos) break;
    pending_.append(text.substr(0, lf));
    pending_ += "\r\n";
    text.remove_prefix(lf + 1);
  }
  pending_.append(text);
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
