#pragma once
// Instruction encoding: the addressing mode from the operand's syntax, the
// zero-page rule, and the bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// The value that stands for an empty operand; messages print it as it is.
inline constexpr int32_t NO_OPERAND = 99999997;

// Assembles one instruction statement: builds the key (mnemonic plus mode
// suffix) from the operand's form, evaluates the operand, takes the
// zero-page row for a value below 256 unless LONG is in force, and emits the
// bytes or placeholders with a forward reference. An unknown key is reported
// as "Operand is not a command" and emits nothing. Leaves forceLong alone
// (the dispatcher clears it).
void encodeInstruction(Assembler& a, std::string_view mnemonic, std::string_view operand);
// Emits a row with a known operand value (NO_OPERAND for none), reporting a
// missing, superfluous or oversized operand and a branch out of range; the
// instruction always keeps its size.
void emitInstruction(Assembler& a, int row, int32_t value);
// Emits a row with placeholder bytes and records a forward reference to
// operandText in table (an implied row reports "Argument is the wrong size").
void deferInstruction(Assembler& a, SymbolTable& table, int row, std::string_view operandText);

}  // namespace karvelo
