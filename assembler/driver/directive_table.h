#pragma once
// The directive table: 99 names sorted in byte order, each with its handler,
// its call form and its block class.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Every handler receives the statement's label and operand; handlers of the
// forms Repeatable and Once ignore the label (the dispatcher has defined it
// already).
using DirectiveHandler = void (*)(Assembler& a, std::string_view label, std::string_view operand);

// How the dispatcher calls a handler.
enum class CallForm : uint8_t {
  Repeatable,  // label defined first, called again for every pass of a REPEAT count
  Once,        // label defined first, called once
  TakesLabel,  // the handler does with the label what it must
};

// The part a directive plays in the blocks that are stored (MACRO ... ENDM)
// or skipped (a false branch of IF ... ELSE ... ENDIF) rather than executed.
enum class BlockClass : uint8_t { Plain, If, Endif, Else, Macro, Endm };

struct DirectiveEntry {
  const char* name;  // upper case, at most 9 characters
  DirectiveHandler handler;
  CallForm form;
  BlockClass block;
};

inline constexpr size_t DIRECTIVE_COUNT = 99;

extern const std::array<DirectiveEntry, DIRECTIVE_COUNT> directiveTable;

// Upper-cases operation in place and returns its row, or -1.
[[nodiscard]] int lookupDirective(std::string& operation);
// The row of "=", the directive of most assignment lines.
inline constexpr int EQUALS_ROW = 13;
// The row of a name other than "=" (case ignored), or -1.
[[nodiscard]] int findNamedDirective(std::string_view operation);
// The row of operation (case ignored), or -1; operation is left as it is.
[[nodiscard]] inline int findDirective(std::string_view operation) {
  return operation.size() == 1 && operation[0] == '=' ? EQUALS_ROW : findNamedDirective(operation);
}
// False when operation (case ignored) is certainly no directive of a block
// class other than Plain; true when only findDirective can tell.
[[nodiscard]] bool mayNameBlockDirective(std::string_view operation);

}  // namespace karvelo
