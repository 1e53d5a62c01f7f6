#pragma once
// Cutting an operand into comma-separated items.

#include <string_view>
#include <vector>

namespace karvelo {

// The items are views into the operand, valid as long as it is.

// Items end at commas outside double quotes; leading blanks (not tabs) of each
// item are skipped and trailing ones kept. An empty operand has no items.
[[nodiscard]] std::vector<std::string_view> cutQuotedItems(std::string_view operand);

// Cuts at every comma, quotes or not; with skipBlanks the leading blanks of
// each item are skipped. An empty operand has no items.
[[nodiscard]] std::vector<std::string_view> cutAtCommas(std::string_view operand, bool skipBlanks);

}  // namespace karvelo
