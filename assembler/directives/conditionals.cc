#include "assembler/directives/conditionals.h"

#include <cstdint>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/expr/evaluator.h"
#include "common/file_names.h"

namespace karvelo {

namespace {

// Opens a block whose branch is assembled when condition holds; otherwise the
// lines up to the matching ELSE or ENDIF are skipped.
void openBlock(Assembler& a, bool condition) {
  AssemblerState& s = a.state;
  s.ifDepth = int16_t(s.ifDepth + 1);
  if (!condition) s.skipDepth = 1;
}

}  // namespace

bool compareBracketStrings(Assembler& a, std::string_view operand) {
  std::string first;
  std::string later;  // the latest string after the first one
  int32_t count = 0;  // "[" seen so far
  bool inside = false;
  for (char c : operand) {
    if (c == '[') {
      if (count < 2) ++count;  // only "first" or "a later one" matters
      if (count >= 2) later.clear();
      inside = true;
    } else if (c == ']') {
      if (!inside) {
        reportError(a, BADLY_FORMED_STRINGS);
        continue;
      }
      if (count >= 2 && common::equalsIgnoreCase(later, first)) return true;
      inside = false;
    } else if (inside) {
      (count == 1 ? first : later).push_back(c);
    }
  }
  return false;
}

void ifDirective(Assembler& a, std::string_view, std::string_view operand) {
  int32_t value = evaluateExpression(a, operand);
  // An undefined label cannot be decided now; the block is assembled.
  if (isForward(value)) reportError(a, FORWARD_IN_IF);
  openBlock(a, value != 0);
}

void iffDirective(Assembler& a, std::string_view, std::string_view operand) {
  // True exactly when the expression uses a label that is not defined yet.
  openBlock(a, isForward(evaluateExpression(a, operand)));
}

void ifsDirective(Assembler& a, std::string_view, std::string_view operand) {
  openBlock(a, compareBracketStrings(a, operand));
}

void elseDirective(Assembler& a, std::string_view, std::string_view) {
  // The dispatcher resumes at the next ELSE or ENDIF of this block.
  a.state.skipDepth = 1;
}

void endifDirective(Assembler& a, std::string_view, std::string_view) {
  AssemblerState& s = a.state;
  s.ifDepth = int16_t(s.ifDepth - 1);
  if (s.ifDepth < 0) {
    reportError(a, ENDIF_WITHOUT_IF);
    s.ifDepth = 0;
  }
}

}  // namespace karvelo
