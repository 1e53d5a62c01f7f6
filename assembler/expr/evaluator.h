#pragma once
// The expression evaluator: signed 32-bit arithmetic with five precedence
// levels, labels, numbers in every radix and character constants. A label not
// defined yet counts as 0 and turns the result into a forward marker.

#include <cstdint>
#include <string_view>

#include "assembler/driver/assembler_state.h"

namespace karvelo {

// Evaluates text. Returns its value, GLOBAL_FORWARD when it used an undefined
// global label, or LOCAL_FORWARD when it used only undefined local labels.
// Reports its own errors.
[[nodiscard]] int32_t evaluateExpression(Assembler& a, std::string_view text);

// The same evaluation always through the scanner and the full descent, never
// through the shortcut for simple operands.
[[nodiscard]] int32_t evaluateByDescent(Assembler& a, std::string_view text);

}  // namespace karvelo
