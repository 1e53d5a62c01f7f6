#include "assembler/driver/assembler_state.h"

#include "assembler/directives/repetition.h"
#include "assembler/driver/diagnostics.h"
#include "assembler/driver/source_reader.h"
#include "assembler/macros/macro_table.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

AssemblerState::AssemblerState() = default;

// The frame stacks are linked lists that a runaway source can make very
// long; they are taken apart one frame at a time so that destroying them
// never recurses.
AssemblerState::~AssemblerState() {
  while (includeStack) includeStack = std::move(includeStack->next);
  while (loopStack) loopStack = std::move(loopStack->next);
  if (macroTable) {
    while (macroTable->callStack) macroTable->callStack = std::move(macroTable->callStack->next);
    while (macroTable->argumentStack) macroTable->argumentStack = std::move(macroTable->argumentStack->next);
  }
}

bool countAgainstLineLimit(Assembler& a) {
  a.linesHandled += 1 + int64_t(currentLine(a.state).size()) / LINE_LIMIT_UNIT;
  return a.linesHandled > a.io.lineLimit;
}

void chargeMemory(Assembler& a, int64_t bytes, const char* what) {
  a.memoryUsed += bytes;
  if (a.memoryUsed > a.io.memoryLimit) outOfMemory(a, what);
}

void releaseMemory(Assembler& a, int64_t bytes) { a.memoryUsed -= bytes; }

}  // namespace karvelo
