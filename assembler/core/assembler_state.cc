#include "assembler/core/assembler_state.h"

#include "assembler/core/diagnostics.h"

namespace karvelo {

AssemblerState::AssemblerState() = default;
AssemblerState::~AssemblerState() = default;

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
