#pragma once
// Source lines and include files. Only one source file is open at a time: the
// including file is closed while an include file is read, then reopened and
// repositioned; the text a loop holds stays in memory meanwhile.

#include <cstdint>
#include <memory>
#include <string>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// One suspended source file.
struct IncludeFrame {
  std::string name;      // the suspended file
  int64_t position = 0;  // offset of its first unread character
  // The file's reader with the text a loop in it holds (its file closed),
  // and the memory such readers take in this frame and those below.
  std::unique_ptr<platform::DosTextReader> reader;
  size_t keptText = 0;
  uint16_t savedLineNumber = 0;
  Owned<SymbolTable> savedLocals;
  int16_t savedMacroDepth = 0;
  Owned<IncludeFrame> next;  // the frame below
};

// Opens name as the current source file; false when it cannot be opened.
[[nodiscard]] bool openSource(Assembler& a, const std::string& name);

// Reads the next line, comments removed, as the current line (see
// currentLine), which it returns, and counts it; at the end of the file the
// line is " EOF". With passEmpty, lines that are empty once their comment
// is gone are passed over (and counted) where that is cheap, as a caller
// that skips them would.
std::string_view readSourceLine(Assembler& a, bool passEmpty = false);

// INCLUDE, FILE, .INCLUDE: reads the named file before going on.
void enterInclude(Assembler& a, std::string_view label, std::string_view operand);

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

// DO loops. The text of the current source file from position on (a
// position sourcePosition gave) is kept in memory as it is read, until
// releaseSource, so that going back there reads it again from memory.
void holdSource(Assembler& a, int64_t position);
// Back to a position sourcePosition gave: from memory while the text is held
// (holdSource again after an include file, which closes and reopens the
// file), otherwise by repositioning the file.
void replaySource(Assembler& a, int64_t position);
// No loop needs the held text any more.
void releaseSource(Assembler& a);

}  // namespace karvelo
