#pragma once
// Splitting a line into label, operation and operand, and dispatching the
// statement: stored into a macro definition, skipped in a false branch, or
// executed as a macro call, a directive or an instruction.

#include <string>
#include <string_view>

#include "assembler/driver/assembler_state.h"

namespace karvelo {

struct Statement {
  std::string label;
  std::string operation;
  std::string operand;
};

// The same fields as views into the line they were split from.
struct StatementView {
  std::string_view label;
  std::string_view operation;
  std::string_view operand;
};

// Splits line: the label runs from the first column to the first blank or
// tab, then the operation, then the operand with trailing blanks and tabs cut.
[[nodiscard]] StatementView splitLine(std::string_view line);
// Copies the fields of a split line.
void copyStatement(const StatementView& view, Statement& statement);

// Dispatches one statement. The fields may be changed (the operation is
// upper-cased when it names a directive).
void processStatement(Assembler& a, Statement& statement);

// Dispatches the most common statements, instructions, labels and equates,
// straight from the views while nothing special is going on (no definition
// being stored, no branch skipped, no repeat count, no macro by that name).
// Returns false, having done nothing, for any other statement: that one
// goes to processStatement.
// row is the operation's directive row when the caller knows it already.
inline constexpr int UNKNOWN_ROW = -2;
[[nodiscard]] bool processPlainStatement(Assembler& a, const StatementView& statement, int row = UNKNOWN_ROW);

}  // namespace karvelo
