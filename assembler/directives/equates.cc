#include "assembler/directives/equates.h"

#include <cstdint>
#include <vector>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/directives/items.h"
#include "assembler/expr/evaluator.h"
#include "assembler/fixup/labels.h"
#include "assembler/output/output_buffer.h"
#include "common/file_names.h"

namespace karvelo {

namespace {

// The value of an equate's operand. A forward reference is reported, and the
// marker itself is what the label receives. (An EQU's is mostly a number.)
template <bool NUMBER = false>
[[gnu::always_inline]] inline int32_t equateValue(Assembler& a, std::string_view operand) {
  int32_t value = evaluateExpression<NUMBER>(a, operand);
  if (isForward(value)) reportError(a, FORWARD_IN_EQUATE);
  return value;
}

// The values of the items of operand that are known, in order. An item with
// a forward reference is reported with forwardError and takes no place.
std::vector<int32_t> knownItems(Assembler& a, std::string_view operand, ErrorId forwardError) {
  std::vector<int32_t> values;
  for (std::string_view item : cutQuotedItems(operand)) {
    int32_t value = evaluateExpression(a, item);
    if (isForward(value)) {
      reportError(a, forwardError);
      continue;
    }
    values.push_back(value);
  }
  return values;
}

void rsAdvance(Assembler& a, std::string_view label, std::string_view operand, uint32_t unit) {
  AssemblerState& s = a.state;
  int32_t count = equateValue(a, operand);
  defineLabel(a, label, s.rsCounter, DefinitionKind::Counter);
  s.rsCounter = int32_t(uint32_t(s.rsCounter) + uint32_t(count) * unit);
  if (s.rsCounter > s.rsLimit) reportError(a, RSLIMIT_EXCEEDED);
}

}  // namespace

void equDirective(Assembler& a, std::string_view label, std::string_view operand) {
  defineLabel(a, label, equateValue<true>(a, operand), DefinitionKind::Equate);
}

void setDirective(Assembler& a, std::string_view label, std::string_view operand) {
  setLabel(a, label, equateValue(a, operand));
}

void orgDirective(Assembler& a, std::string_view, std::string_view operand) {
  // ORG load [, location]: the code runs at location and, in a core dump, is
  // stored at load. One operand sets both.
  AssemblerState& s = a.state;
  std::vector<int32_t> values = knownItems(a, operand, FORWARD_IN_ORG);
  int32_t load = values.empty() ? IMAGE_BASE : values[0];
  int32_t location = values.size() >= 2 ? values[1] : load;
  s.locationCounter = location;
  if (location < IMAGE_BASE) {
    reportWarning(a, ORG_TO_LOW_MEMORY);
    return;
  }
  // Without a core dump the bytes stay back to back in assembly order.
  if (s.coreDump) setOrigin(a, load);
}

void radixDirective(Assembler& a, std::string_view, std::string_view operand) {
  AssemblerState& s = a.state;
  if (operand.empty()) {
    s.radix = 10;
    return;
  }
  char first = char(common::foldAscii(operand[0]));
  switch (first) {
    case 'H':
      s.radix = 16;
      return;
    case 'D':
      s.radix = 10;
      return;
    case 'O':
      s.radix = 8;
      return;
    case 'B':
      s.radix = 2;
      return;
    default:
      break;
  }
  if (first >= '0' && first <= '9') {
    // The leading digits, always read in decimal.
    int32_t base = 0;
    for (size_t i = 0; i < operand.size() && operand[i] >= '0' && operand[i] <= '9'; ++i) {
      base = base * 10 + (operand[i] - '0');
      if (base > 16) break;  // already out of range; stop before it can grow further
    }
    if (base >= 1 && base <= 16) {
      s.radix = int16_t(base);
      return;
    }
  }
  reportError(a, BAD_RADIX);
}

void rsresetDirective(Assembler& a, std::string_view, std::string_view) {
  a.state.rsCounter = 0;
  a.state.rsLimit = 99999999;
}

void rssetDirective(Assembler& a, std::string_view label, std::string_view operand) {
  rsresetDirective(a, label, operand);
  // RSSET shares the DS message for a forward reference.
  std::vector<int32_t> values = knownItems(a, operand, FORWARD_IN_DS);
  if (values.size() >= 1) a.state.rsCounter = values[0];
  if (values.size() >= 2) a.state.rsLimit = values[1];
}

void rsbDirective(Assembler& a, std::string_view label, std::string_view operand) { rsAdvance(a, label, operand, 1); }

void rswDirective(Assembler& a, std::string_view label, std::string_view operand) { rsAdvance(a, label, operand, 2); }

void execDirective(Assembler& a, std::string_view, std::string_view operand) {
  int32_t value = evaluateExpression(a, operand);
  if (isForward(value)) {
    reportError(a, FORWARD_IN_EXEC);
    return;
  }
  a.state.execAddress = value;
}

void freeDirective(Assembler& a, std::string_view, std::string_view operand) {
  AssemblerState& s = a.state;
  // The start value means that no FREE was seen; the first one starts the sum.
  if (s.freeTotal >= 99999998) s.freeTotal = 0;
  int32_t value = evaluateExpression(a, operand);
  if (isForward(value)) {
    reportError(a, FORWARD_IN_FREE);
    return;
  }
  s.freeTotal = int32_t(uint32_t(s.freeTotal) + uint32_t(value));
}

void noforwardDirective(Assembler& a, std::string_view, std::string_view operand) {
  AssemblerState& s = a.state;
  if (common::equalsIgnoreCase(operand, "GLOBAL")) {
    s.noForwardGlobal = 1;
  } else if (common::equalsIgnoreCase(operand, "LOCAL")) {
    s.noForwardLocal = 1;
  } else if (common::equalsIgnoreCase(operand, "CANCEL")) {
    s.noForwardGlobal = 0;
    s.noForwardLocal = 0;
  } else {
    reportError(a, BAD_NOFORWARD);
  }
}

void longDirective(Assembler& a, std::string_view, std::string_view) { a.state.forceLong = 1; }

void pdsDirective(Assembler& a, std::string_view, std::string_view) { reportWarning(a, PDS_NOT_SUPPORTED); }

}  // namespace karvelo
