#pragma once
// Cutting an operand into comma-separated items.

#include <iterator>
#include <string_view>

namespace karvelo {

// The items of an operand, one at a time, for a range-for loop. They are
// views into the operand, valid as long as it is. An empty operand has no
// items; one that ends in a comma ends in an empty item.
class Items {
 public:
  enum class Cut : unsigned char {
    OutsideQuotes,  // at commas outside double quotes, leading blanks skipped
    EveryComma,     // at every comma, quotes or not
    EveryCommaPastBlanks,
  };

  class Iterator {
   public:
    Iterator(std::string_view operand, Cut cut) : rest_(operand), cut_(cut), more_(!operand.empty()) { ++*this; }
    std::string_view operator*() const { return item_; }
    bool operator==(std::default_sentinel_t) const { return done_; }
    Iterator& operator++();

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

// Items end at commas outside double quotes; leading blanks (not tabs) of each
// item are skipped and trailing ones kept.
[[nodiscard]] inline Items cutQuotedItems(std::string_view operand) { return {operand, Items::Cut::OutsideQuotes}; }

// Cuts at every comma, quotes or not; with skipBlanks the leading blanks of
// each item are skipped.
[[nodiscard]] inline Items cutAtCommas(std::string_view operand, bool skipBlanks) {
  return {operand, skipBlanks ? Items::Cut::EveryCommaPastBlanks : Items::Cut::EveryComma};
}

}  // namespace karvelo
