#pragma once
// Macro expansion: a call pushes its arguments and a frame and opens a local
// scope; the line loop then replays the body with argument references
// substituted until the body ends or EXITM.

#include <optional>
#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"
#include "assembler/core/line_fields.h"

namespace karvelo {

// Starts an expansion of the macro name with the call's operand.
// slot, when not -1, is where a lookup just found the macro.
void callMacro(Assembler& a, std::string_view name, std::string_view operand, int slot = -1);
// Takes the next line of the innermost expansion, with its argument
// references replaced, as the current line: true with its fields (and its
// directive row when the stored line knew it, UNKNOWN_ROW otherwise); false
// when the body was done and the expansion ended instead.
[[nodiscard]] bool nextMacroLine(Assembler& a, StatementView& view, int& row);
// Ends the innermost expansion.
void endMacroCall(Assembler& a);
// The text of argument n as written in the call ("@n"), or null. The text
// is held in a.state.macroArgText until the next reference.
[[nodiscard]] const std::string* argumentText(Assembler& a, int16_t n);
// The decimal value of argument n ("@@n"), or null; held like argumentText.
[[nodiscard]] const std::string* argumentValue(Assembler& a, int16_t n);

// EXITM: ends the innermost expansion.
void exitmDirective(Assembler& a, std::string_view label, std::string_view operand);

}  // namespace karvelo
