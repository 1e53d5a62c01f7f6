#pragma once
// Conditional assembly: IF, IFF, IFS, ELSE, ENDIF. While a false branch is
// skipped the dispatcher applies the skip rules itself; these handlers run
// only while lines are assembled.

#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// True when a later bracketed string of operand equals the first one
// (ignoring case): "[abc][ABC]". Reports "Badly formed strings" for a "]"
// outside brackets.
[[nodiscard]] bool compareBracketStrings(Assembler& a, std::string_view operand);

void ifDirective(Assembler& a, std::string_view label, std::string_view operand);
void iffDirective(Assembler& a, std::string_view label, std::string_view operand);
void ifsDirective(Assembler& a, std::string_view label, std::string_view operand);
void elseDirective(Assembler& a, std::string_view label, std::string_view operand);
void endifDirective(Assembler& a, std::string_view label, std::string_view operand);

}  // namespace karvelo
