#pragma once
// The line loop and the one dispatcher of its statements.

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Reads and dispatches the lines of the source and of the macro expansions
// until the assembly stops: each statement is stored into a macro
// definition, skipped in a false branch, or executed as a macro call, a
// directive or an instruction.
void assembleLines(Assembler& a);

}  // namespace karvelo
