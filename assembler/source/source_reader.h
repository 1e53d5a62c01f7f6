#pragma once
// Source lines and include files. Only one source file is open at a time: the
// including file is closed while an include file is read, then reopened and
// repositioned.

#include <cstdint>
#include <memory>
#include <string>

#include "assembler/core/assembler_state.h"
#include "assembler/core/line_fields.h"

namespace karvelo {

// One suspended source file.
struct IncludeFrame {
  std::string name;      // the suspended file
  int64_t position = 0;  // offset of its first unread character
  uint16_t savedLineNumber = 0;
  Owned<SymbolTable> savedLocals;
  int16_t savedMacroDepth = 0;
  Owned<IncludeFrame> next;  // the frame below
};

// Opens name as the current source file; false when it cannot be opened.
[[nodiscard]] bool openSource(Assembler& a, const std::string& name);

// Reads the next line, comments removed, as the current line (see
// currentLine) and counts it; at the end of the file the line is " EOF". For
// most lines split is set to the fields of the line as splitLine finds
// them, and the result is true; otherwise split is left alone and the result
// is false. With skipEmpty, lines that are empty once their comment is gone
// are passed over (and counted) where that is cheap, as a caller that skips
// them would.
bool readSourceLine(Assembler& a, StatementView& split, bool skipEmpty = false);

// INCLUDE, FILE, .INCLUDE: reads the named file before going on.
void enterInclude(Assembler& a, std::string& label, std::string& operand);

// The end of the current file: back to the including file, or the end of the
// assembly after the main file.
void leaveSource(Assembler& a);

// Closes the current file (what a run does at its end).
void closeSource(Assembler& a);

// END: closes the current file and drops every suspended one.
void closeAllSources(Assembler& a);

// Resolves the forward references of the local tables saved by include
// files, each while it is the current local table.
void fixIncludeLocals(Assembler& a);

// Read position of the current source file (0 when none is open).
[[nodiscard]] int64_t sourcePosition(Assembler& a);
// Moves the current source file back to a position sourcePosition returned.
void repositionSource(Assembler& a, int64_t position);

}  // namespace karvelo
