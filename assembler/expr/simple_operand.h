#pragma once
// A shortcut for the operands most lines carry: numbers, labels, "*", unary
// minus, parentheses, the byte selectors < and > and the operators & | ~ + -
// * /, with blanks between them. It reads the text directly instead of
// through the scanner and the descent, and gives exactly the value the full
// descent would. Anything else it leaves to the full evaluator: it never
// reports anything and changes no state, so declining costs nothing but the
// look.

#include <cstdint>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// The arithmetic of both evaluators: 32 bits that wrap around.
constexpr int32_t add(int32_t x, int32_t y) { return int32_t(uint32_t(x) + uint32_t(y)); }
constexpr int32_t subtract(int32_t x, int32_t y) { return int32_t(uint32_t(x) - uint32_t(y)); }
constexpr int32_t multiply(int32_t x, int32_t y) { return int32_t(uint32_t(x) * uint32_t(y)); }
constexpr int32_t negate(int32_t x) { return int32_t(0u - uint32_t(x)); }

// What a simple operand came to: its value, and whether it used a global or
// a local label that is not defined (each counted as 0, as the descent
// counts them). evaluateSimpleOperand sets every member.
struct SimpleValue {
  int32_t value;
  bool usedGlobalForward;
  bool usedLocalForward;
};

// True with result set when text is a simple operand whose evaluation
// cannot report an error by itself (forward references are only noted);
// false otherwise.
[[nodiscard]] bool evaluateSimpleOperand(const AssemblerState& s, std::string_view text, SimpleValue& result);

}  // namespace karvelo
