#pragma once
// Equates, origin, radix, the RS counter, EXEC, FREE, NOFORWARD, LONG and the
// names that are accepted with a warning only.

#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

void equDirective(Assembler& a, std::string_view label, std::string_view operand);       // EQU, .EQU, EQUATE
void setDirective(Assembler& a, std::string_view label, std::string_view operand);       // =, DEFL
void orgDirective(Assembler& a, std::string_view label, std::string_view operand);       // ORG, .ORG
void radixDirective(Assembler& a, std::string_view label, std::string_view operand);     // RADIX, .RADIX
void rsresetDirective(Assembler& a, std::string_view label, std::string_view operand);   // RSRESET
void rssetDirective(Assembler& a, std::string_view label, std::string_view operand);     // RSSET
void rsbDirective(Assembler& a, std::string_view label, std::string_view operand);       // RS.B
void rswDirective(Assembler& a, std::string_view label, std::string_view operand);       // RS.W
void execDirective(Assembler& a, std::string_view label, std::string_view operand);      // EXEC, START
void freeDirective(Assembler& a, std::string_view label, std::string_view operand);      // FREE
void noforwardDirective(Assembler& a, std::string_view label, std::string_view operand); // NOFORWARD
void longDirective(Assembler& a, std::string_view label, std::string_view operand);      // LONG
void pdsDirective(Assembler& a, std::string_view label, std::string_view operand);       // BANK, DLOAD, ...

}  // namespace karvelo
