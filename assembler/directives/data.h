#pragma once
// Data-definition directives: byte lists with strings, word lists, HEX, DS.

#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

enum class StringForm { Plain = 0, ZeroTerminated = 1, HighBitTerminated = 2, ScreenCode = 3 };
enum WordPart : int { Low = 1, High = 2, Both = 3 };

// Emits the items of a byte list; quoted strings are treated by form.
void emitByteList(Assembler& a, std::string_view operand, StringForm form);
// Emits the items of a word list, the parts selected by part.
void emitWordList(Assembler& a, std::string_view operand, WordPart part);

void dbDirective(Assembler& a, std::string_view label, std::string_view operand);      // DB and its aliases
void byteDirective(Assembler& a, std::string_view label, std::string_view operand);    // BYTE, .BYTE
void stringDirective(Assembler& a, std::string_view label, std::string_view operand);  // STRING
void dcDirective(Assembler& a, std::string_view label, std::string_view operand);      // DC
void cbmDirective(Assembler& a, std::string_view label, std::string_view operand);     // CBM
void dwDirective(Assembler& a, std::string_view label, std::string_view operand);      // DW and aliases
void dlDirective(Assembler& a, std::string_view label, std::string_view operand);      // DL, DLOW
void dhDirective(Assembler& a, std::string_view label, std::string_view operand);      // DH, DHIGH
void hexDirective(Assembler& a, std::string_view label, std::string_view operand);     // HEX
void dsDirective(Assembler& a, std::string_view label, std::string_view operand);      // DS and aliases

}  // namespace karvelo
