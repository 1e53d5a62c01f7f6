#pragma once
// The expression evaluator: signed 32-bit arithmetic with five precedence
// levels, labels, numbers in every radix and character constants. A label not
// defined yet counts as 0 and turns the result into a forward marker.

#include <cstdint>
#include <string_view>

#include "assembler/core/assembler_state.h"
#include "assembler/expr/simple_operand.h"

namespace karvelo {

// The same evaluation as evaluateExpression, always through the scanner and
// the full descent, never through the shortcut for simple operands.
[[nodiscard]] int32_t evaluateByDescent(Assembler& a, std::string_view text);

// Tells an observer of the labels a simple operand used (the descent tells
// it of its own).
void noteSimpleUses(Assembler& a, std::string_view text);

// The end of evaluateExpression for a simple operand that used a label not
// defined yet.
[[nodiscard]] int32_t finishSimpleForward(Assembler& a, const SimpleValue& simple);

// Evaluates text. Returns its value, GLOBAL_FORWARD when it used an undefined
// global label, or LOCAL_FORWARD when it used only undefined local labels.
// Reports its own errors. ITEM: text is most likely a lone number (a list's
// item, an EQU's value). Inline: most operands are simple, without forwards.
template <bool ITEM = false>
[[nodiscard, gnu::always_inline]] inline int32_t evaluateExpression(Assembler& a, std::string_view text) {
  AssemblerState& s = a.state;
  const SimpleValue simple = ITEM ? evaluateSimpleItem(s, text) : evaluateSimpleOperand(s, text);
  if (!simple.isSimple) return evaluateByDescent(a, text);
  if (a.observer) [[unlikely]] noteSimpleUses(a, text);
  if (simple.forwards != 0) return finishSimpleForward(a, simple);
  s.usedGlobalForward = false;
  s.usedLocalForward = false;
  return simple.value;
}

}  // namespace karvelo
