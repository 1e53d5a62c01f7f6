#pragma once
// Dispatching a statement: stored into a macro definition, skipped in a
// false branch, or executed as a macro call, a directive or an instruction.

#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"
#include "assembler/core/line_fields.h"

namespace karvelo {

// Dispatches one statement. The fields may be changed (the operation is
// upper-cased when it names a directive).
void processStatement(Assembler& a, Statement& statement);

// Dispatches the most common statements, instructions, labels and equates,
// straight from the views while nothing special is going on (no definition
// being stored, no branch skipped, no repeat count, no macro by that name).
// Returns false, having done nothing, for any other statement: that one
// goes to processStatement.
// row is the operation's directive row when the caller knows it already.
[[nodiscard]] bool processPlainStatement(Assembler& a, const StatementView& statement, int row = UNKNOWN_ROW);

}  // namespace karvelo
