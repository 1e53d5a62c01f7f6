#pragma once
// A shortcut for the operands most lines carry: numbers, labels that are
// defined, "*", unary minus, parentheses, the byte selectors < and > and the
// operators & | ~ + - * /, with blanks between them. It reads the text
// directly instead of through the scanner and the descent, and gives exactly
// the value the full evaluator would. Anything else it leaves to the full
// evaluator: it never reports anything and changes no state, so declining
// costs nothing but the look.

#include <cstdint>
#include <string_view>

#include "assembler/driver/assembler_state.h"

namespace karvelo {

// True with value set when text is a simple operand whose evaluation cannot
// report an error or meet a forward reference; false otherwise.
[[nodiscard]] bool evaluateSimpleOperand(const AssemblerState& s, std::string_view text, int32_t& value);

}  // namespace karvelo
