#pragma once
// Reporting: every error and warning block, every detail line and every other
// message of the assembler goes through here to the run's output stream.

#include <cstdint>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Prints the error block of message index (0 to 48) for the current line and
// counts it.
void reportError(Assembler& a, int16_t index);
// Prints the warning block of message index (0 to 4) and counts it.
void reportWarning(Assembler& a, int16_t index);
// Prints the out-of-memory stop lines and ends the run (exit status 1).
[[noreturn]] void outOfMemory(Assembler& a, const char* what);
// Ends the run at once with exit status 1; nothing more is written.
[[noreturn]] void fatalStop(Assembler& a);
// Prints to the run's output stream (detail lines and other messages).
void say(Assembler& a, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace karvelo
