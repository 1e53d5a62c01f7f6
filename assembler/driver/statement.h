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

// Splits line: the label runs from the first column to the first blank or
// tab, then the operation, then the operand with trailing blanks and tabs cut.
void splitLine(std::string_view line, Statement& statement);

// Dispatches one statement. The fields may be changed (the operation is
// upper-cased when it names a directive).
void processStatement(Assembler& a, Statement& statement);

}  // namespace karvelo
