#pragma once
// Cutting an operand into comma-separated items.

#include <iterator>
#include <string_view>

#include "common/byte_scan.h"

namespace karvelo {

// The items of an operand, one at a time, for a range-for loop. They are
// views into the operand, valid as long as it is. An empty operand has no
// items; one that ends in a comma ends in an empty item.
class Items {
 public:
  enum class Cut : unsigned char {
    OutsideQuotes,  // at commas outside double quotes, leading blanks skipped
    EveryComma,     // at every comma, quotes or not
    EveryCommaPastBlanks,  // at every comma, leading blanks skipped
  };

  class Iterator {
   public:
    // Made and moved on inline, so that the loop over the items keeps the
    // iterator's state in registers.
    [[gnu::always_inline]] Iterator(std::string_view operand, Cut cut)
        : rest_(operand), cut_(cut), more_(!operand.empty()) {
      ++*this;
    }
    std::string_view operator*() const { return item_; }
    bool operator==(std::default_sentinel_t) const { return done_; }
    [[gnu::always_inline]] Iterator& operator++();

   private:
    std::string_view rest_;  // the text after the current item's comma
    std::string_view item_;
    Cut cut_;
    bool more_;  // another item follows the current one
    bool done_ = false;
  };

  Items(std::string_view operand, Cut cut) : operand_(operand), cut_(cut) {}
  [[nodiscard]] Iterator begin() const { return Iterator(operand_, cut_); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view operand_;
  Cut cut_;
};

inline Items::Iterator& Items::Iterator::operator++() {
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

// Items end at commas outside double quotes; leading blanks (not tabs) of each
// item are skipped and trailing ones kept.
[[nodiscard]] inline Items cutQuotedItems(std::string_view operand) { return {operand, Items::Cut::OutsideQuotes}; }

// Cuts at every comma, quotes or not; with skipBlanks the leading blanks of
// each item are skipped.
[[nodiscard]] inline Items cutAtCommas(std::string_view operand, bool skipBlanks) {
  return {operand, skipBlanks ? Items::Cut::EveryCommaPastBlanks : Items::Cut::EveryComma};
}

}  // namespace karvelo
