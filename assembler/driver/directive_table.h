#pragma once
// The directive table: 99 names sorted in byte order, each with its handler
// and a flags word giving the call form (bits 0-2) and the block class
// (bits 3-7).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Every handler receives the statement's label and operand; handlers of call
// forms 1 and 2 ignore the label (the dispatcher has defined it already).
using DirectiveHandler = void (*)(Assembler& a, std::string& label, std::string& operand);

struct DirectiveEntry {
  const char* name;  // upper case, at most 9 characters
  DirectiveHandler handler;
  uint16_t flags;
};

// Call forms.
inline constexpr int FORM_REPEATABLE = 1;  // label defined first, repeated by REPEAT
inline constexpr int FORM_ONCE = 2;        // label defined first, called once
inline constexpr int FORM_LABEL = 3;       // handler defines the label itself
// Block classes.
inline constexpr int CLASS_IF = 8;
inline constexpr int CLASS_ENDIF = 16;
inline constexpr int CLASS_ELSE = 24;
inline constexpr int CLASS_MACRO = 32;
inline constexpr int CLASS_ENDM = 40;

inline constexpr size_t DIRECTIVE_COUNT = 99;

extern const std::array<DirectiveEntry, DIRECTIVE_COUNT> directiveTable;

// Upper-cases operation in place and returns its row, or -1.
[[nodiscard]] int lookupDirective(std::string& operation);
// The row of operation (case ignored), or -1; operation is left as it is.
[[nodiscard]] int findDirective(std::string_view operation);

}  // namespace karvelo
