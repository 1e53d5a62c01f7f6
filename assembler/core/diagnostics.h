#pragma once
// Reporting. Every message that counts goes through report() below as a
// Diagnostic: it is counted there and handed to the run's sink (see
// core/diagnostic.h). Every other message goes to the run's output stream
// through say.

#include <cstdint>
#include <string_view>

#include "assembler/core/assembler_state.h"
#include "assembler/core/diagnostic.h"
#include "assembler/core/messages.h"

namespace karvelo {

// The error block of id for the current line, counted; detailFormat, when
// given, makes the line printed after it.
void reportError(Assembler& a, ErrorId id);
void reportError(Assembler& a, ErrorId id, const char* detailFormat, ...) __attribute__((format(printf, 3, 4)));
// The warning block of id for the current line, counted.
void reportWarning(Assembler& a, WarningId id);
// The failure line of id, naming fileName when its row names a file; counted
// as an error.
void reportFailure(Assembler& a, FailureId id, std::string_view fileName = {});
// "Label not found" for a forward reference recorded with its operand text,
// line number and location.
void reportUnresolved(Assembler& a, std::string_view text, uint16_t line, uint16_t location);
// The one place that counts a diagnostic and hands it to the run's sink;
// the report functions above fill in what they know and call it. The
// current file, line, location and the macro and loop marks are filled in
// here.
void report(Assembler& a, Diagnostic& diagnostic);

// Prints the out-of-memory stop lines and ends the run (exit status 1).
[[noreturn]] void outOfMemory(Assembler& a, const char* what);
// Ends the run at once with exit status 1; nothing more is written.
[[noreturn]] void fatalStop(Assembler& a);
// Prints to the run's output stream (the messages that do not count).
void say(Assembler& a, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace karvelo
