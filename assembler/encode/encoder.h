#pragma once
// Instruction encoding: the addressing mode from the operand's syntax, the
// zero-page rule, and the bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "assembler/driver/assembler_state.h"

namespace karvelo {

// The value that stands for an empty operand.
inline constexpr int32_t NO_OPERAND = 99999997;

// Assembles one instruction statement.
void encodeInstruction(Assembler& a, std::string_view mnemonic, std::string_view operand);
// Emits a row with a known operand value (NO_OPERAND for none).
void emitInstruction(Assembler& a, int row, int32_t value);
// Emits a row with placeholder bytes and records a forward reference in table.
void deferInstruction(Assembler& a, SymbolTable& table, int row, std::string_view operandText);

}  // namespace karvelo
