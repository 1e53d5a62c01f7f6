#pragma once
// The fields of a statement: the label runs from the first column to the
// first blank or tab, then the operation, then the operand with trailing
// blanks and tabs cut.

#include <string_view>

namespace karvelo {

// The fields as views into the line they were split from.
struct StatementView {
  std::string_view label;
  std::string_view operation;
  std::string_view operand;
};

// Splits line into its fields.
[[nodiscard]] StatementView splitLine(std::string_view line);
// The operation of line alone, as splitLine finds it: cheaper where the
// other fields do not matter (a line of a false branch).
[[nodiscard]] std::string_view operationOf(std::string_view line);

// A directive row that is not looked up yet (-1 is no directive).
inline constexpr int UNKNOWN_ROW = -2;

}  // namespace karvelo
