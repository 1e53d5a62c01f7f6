#include "lsp/text.h"

#include <algorithm>

namespace lsp {

LineIndex::LineIndex(std::string_view text) : text_(text), starts_{0} {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      starts_.push_back(i + 1);
    } else if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      } else {
        loneCr_ = true;
      }
      starts_.push_back(i + 1);
    }
  }
}

std::string_view LineIndex::line(int n) const {
  if (n < 0 || n >= lineCount()) return {};
  size_t begin = starts_[size_t(n)];
  size_t end = size_t(n) + 1 < starts_.size() ? starts_[size_t(n) + 1] : text_.size();
  std::string_view l = text_.substr(begin, end - begin);
  if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

size_t LineIndex::offset(Position p) const {
  if (p.line < 0) return 0;
  if (p.line >= lineCount()) return text_.size();
  const size_t begin = starts_[size_t(p.line)];
  return begin + size_t(std::clamp(p.character, 0, lineLength(p.line)));
}

Position LineIndex::position(size_t offset) const {
  offset = std::min(offset, text_.size());
  auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const int line = int(it - starts_.begin()) - 1;
  const int column = std::min(int(offset - starts_[size_t(line)]), lineLength(line));
  return Position{line, column};
}

int protocolLine(std::string_view text, const LineIndex& index, int assemblerLine) {
  if (!index.hasLoneCr()) return assemblerLine;
  int line = 0;
  int lfLines = 0;
  for (size_t i = 0; i < text.size() && lfLines < assemblerLine; ++i) {
    if (text[i] == '\n') {
      ++lfLines;
      ++line;
    } else if (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n')) {
      ++line;
    }
  }
  return line;
}

}  // namespace lsp
