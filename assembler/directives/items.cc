#include "assembler/directives/items.h"

#include "common/byte_scan.h"

namespace karvelo {

Items::Iterator& Items::Iterator::operator++() {
  if (!more_) {
    done_ = true;
    return *this;
  }
  const char* p = rest_.data();
  const size_t n = rest_.size();
  size_t i = 0;
  if (cut_ != Cut::EveryComma) {
    while (i < n && p[i] == ' ') ++i;
  }
  size_t end = i;
  if (cut_ == Cut::OutsideQuotes) {
    // A quote opens a text that runs to the next quote, commas and all.
    while ((end += common::findFirstOf(p + end, n - end, ',', '"')) < n && p[end] == '"') {
      ++end;
      end += common::findFirstOf(p + end, n - end, '"');
      if (end < n) ++end;
    }
  } else {
    end += common::findFirstOf(p + end, n - end, ',');
  }
  item_ = std::string_view(p + i, end - i);
  more_ = end < n;
  rest_ = more_ ? std::string_view(p + end + 1, n - end - 1) : std::string_view();
  return *this;
}

}  // namespace karvelo
