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
#include "assembler/expr/word_span.h"

namespace karvelo {

// The arithmetic of both evaluators: 32 bits that wrap around.
constexpr int32_t add(int32_t x, int32_t y) { return int32_t(uint32_t(x) + uint32_t(y)); }
constexpr int32_t subtract(int32_t x, int32_t y) { return int32_t(uint32_t(x) - uint32_t(y)); }
constexpr int32_t multiply(int32_t x, int32_t y) { return int32_t(uint32_t(x) * uint32_t(y)); }
constexpr int32_t negate(int32_t x) { return int32_t(0u - uint32_t(x)); }

// What a simple operand came to: whether the text is one, whose evaluation
// cannot report an error by itself (forward references are only noted); the
// labels not defined it used (each counted as 0, as the descent counts
// them), global ones marked by GLOBAL_USED and local ones by LOCAL_USED; and
// its value. The rest means nothing when the text is not simple.
struct SimpleValue {
  bool isSimple;
  uint8_t forwards;
  int32_t value;
};
inline constexpr uint8_t GLOBAL_USED = 1, LOCAL_USED = 2;

// The value of text when it is a simple operand. (Eight bytes, returned in a
// register.)
[[nodiscard]] SimpleValue evaluateSimpleOperand(const AssemblerState& s, std::string_view text);

// The same for an operand that is most likely a lone number (a data list's
// item, an equate's value), which is read from its digits without the reader.
[[nodiscard, gnu::always_inline]] inline SimpleValue evaluateSimpleItem(const AssemblerState& s, std::string_view text) {
  const unsigned char first = text.empty() ? 0 : uint8_t(text[0]);
  const bool prefixed = first == '$' || first == '%';
  if (prefixed ? text.size() > 1 : unsigned(first - '0') <= 9) {
    const unsigned base = first == '$' ? 16 : first == '%' ? 2 : unsigned(s.radix);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + prefixed;
    const unsigned char* const end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
    uint32_t n = 0;
    for (unsigned digit; (digit = DIGIT_VALUES[*p]) < base && ++p != end;) n = n * base + digit;
    if (p == end) return SimpleValue{true, 0, int32_t(n * base + DIGIT_VALUES[end[-1]])};
  }
  return evaluateSimpleOperand(s, text);
}

}  // namespace karvelo
