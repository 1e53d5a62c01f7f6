#pragma once
// Repetition: REPEAT counts for the next statement, and DO ... LOOP / UNTIL
// blocks replayed from the source file or from a macro body.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// One open DO block.
struct LoopFrame {
  int32_t count = 0;         // passes still to run for LOOP
  int64_t filePosition = 0;  // read position just after the DO line
  uint16_t lineNumber = 0;   // line number of the DO line
  // Inside a macro expansion: the body and the index of the line after the
  // DO; body is null otherwise.
  const std::vector<std::string>* macroBody = nullptr;
  size_t macroLine = 0;
  Owned<SymbolTable> savedLocals;  // the enclosing scope
  Owned<LoopFrame> next;           // the enclosing loop
};

void repeatDirective(Assembler& a, std::string_view label, std::string_view operand);
void doDirective(Assembler& a, std::string_view label, std::string_view operand);
void loopDirective(Assembler& a, std::string_view label, std::string_view operand);
void untilDirective(Assembler& a, std::string_view label, std::string_view operand);

}  // namespace karvelo
