#pragma once
// Directives that talk to the console and the system: ASK, QUERY, SYSTEM,
// PRINT, ERROR, WARNING, the listing directives, DUMP, INCBIN, OUTPUT and
// SYMBOL.

#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// The name rule of OUTPUT and SYMBOL: a leading double quote and a final one
// are removed; otherwise the operand as written.
void takeFileName(std::string& destination, std::string_view operand);

// Resolve the forward references of the local scopes saved in the open DO
// loops (innermost first) and in the macro expansions in progress, each while
// it is the current local table.
void fixLoopLocals(Assembler& a);
void fixMacroLocals(Assembler& a);

void askDirective(Assembler& a, std::string_view label, std::string_view operand);
void queryDirective(Assembler& a, std::string_view label, std::string_view operand);
void systemDirective(Assembler& a, std::string_view label, std::string_view operand);
void printDirective(Assembler& a, std::string_view label, std::string_view operand);
void errorDirective(Assembler& a, std::string_view label, std::string_view operand);
void warningDirective(Assembler& a, std::string_view label, std::string_view operand);
void listingDirective(Assembler& a, std::string_view label, std::string_view operand);
void dumpDirective(Assembler& a, std::string_view label, std::string_view operand);
void incbinDirective(Assembler& a, std::string_view label, std::string_view operand);
void outputDirective(Assembler& a, std::string_view label, std::string_view operand);
void symbolDirective(Assembler& a, std::string_view label, std::string_view operand);

}  // namespace karvelo
