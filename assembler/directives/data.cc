#include "assembler/directives/data.h"

#include <array>
#include <cstdint>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/directives/items.h"
#include "assembler/expr/char_tables.h"
#include "assembler/expr/evaluator.h"
#include "assembler/expr/word_span.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/output/output_buffer.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

// The table a forward result belongs to: references that only missed local
// labels wait in the current local scope, everything else in the global one.
SymbolTable& tableForForward(Assembler& a, int32_t value) {
  return value == LOCAL_FORWARD ? *a.state.localSymbols : *a.state.globalSymbols;
}

// Emits one placeholder byte for text and records how to patch it.
void emitPlaceholder(Assembler& a, int32_t value, std::string_view text, PatchKind kind) {
  recordForwardRef(a, tableForForward(a, value), text, getFillIndex(a), a.state.locationCounter,
                   a.state.lineNumber, kind);
  emitByte(a, 0);
}

// The characters of a quoted item: everything after the opening quote, less
// a closing quote that is the item's very last character.
std::string_view quotedText(std::string_view item) {
  std::string_view text = item.substr(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

void emitString(Assembler& a, std::string_view text, StringForm form) {
  const std::array<uint8_t, 256>& table = form == StringForm::ScreenCode ? screenCodeTable : petsciiTable;
  if (form == StringForm::HighBitTerminated) {
    // The last character carries bit 7 to mark the end; an empty string is
    // that mark alone.
    if (text.empty()) {
      emitByte(a, 0x80);
      return;
    }
    for (size_t i = 0; i + 1 < text.size(); ++i) emitByte(a, table[uint8_t(text[i])]);
    emitByte(a, table[uint8_t(text.back())] | 0x80);
    return;
  }
  for (char c : text) emitByte(a, table[uint8_t(c)]);
  if (form == StringForm::ZeroTerminated) emitByte(a, 0);
}

}  // namespace

void emitByteList(Assembler& a, std::string_view operand, StringForm form) {
  for (std::string_view item : cutQuotedItems(operand)) {
    if (!item.empty() && item[0] == '"') {
      emitString(a, quotedText(item), form);
      continue;
    }
    int32_t value = evaluateExpression<true>(a, item);
    if (isForward(value)) {
      emitPlaceholder(a, value, item, PatchLow);
    } else if (value >= -128 && value <= 255) {
      emitByte(a, value & 0xFF);
    } else {
      reportError(a, WRONG_SIZE, "(%ld) for DB", long(value));
    }
  }
}

void emitWordList(Assembler& a, std::string_view operand, WordPart part) {
  for (std::string_view item : cutAtCommas(operand, false)) {
    int32_t value = evaluateExpression<true>(a, item);
    if (isForward(value)) {
      // One record per placeholder byte, each at its own index.
      if (part & Low) emitPlaceholder(a, value, item, PatchLow);
      if (part & High) emitPlaceholder(a, value, item, PatchHigh);
      continue;
    }
    if (part & Low) emitByte(a, value & 0xFF);
    if (part & High) emitByte(a, (value >> 8) & 0xFF);
  }
}

void dbDirective(Assembler& a, std::string_view, std::string_view operand) { emitByteList(a, operand, StringForm::Plain); }

void byteDirective(Assembler& a, std::string_view, std::string_view operand) {
  if (operand.empty()) {
    emitByte(a, 0);
    return;
  }
  emitByteList(a, operand, StringForm::Plain);
}

void stringDirective(Assembler& a, std::string_view, std::string_view operand) {
  emitByteList(a, operand, StringForm::ZeroTerminated);
}

void dcDirective(Assembler& a, std::string_view, std::string_view operand) {
  emitByteList(a, operand, StringForm::HighBitTerminated);
}

void cbmDirective(Assembler& a, std::string_view, std::string_view operand) {
  emitByteList(a, operand, StringForm::ScreenCode);
}

void dwDirective(Assembler& a, std::string_view, std::string_view operand) { emitWordList(a, operand, Both); }

void dlDirective(Assembler& a, std::string_view, std::string_view operand) { emitWordList(a, operand, Low); }

void dhDirective(Assembler& a, std::string_view, std::string_view operand) { emitWordList(a, operand, High); }

void hexDirective(Assembler& a, std::string_view, std::string_view operand) {
  // Digit pairs, high digit first; blanks and tabs may separate pairs but not
  // the two digits of one pair. A lone last digit is ignored.
  size_t i = 0;
  const size_t n = operand.size();
  while (i + 1 < n) {
    const unsigned high = DIGIT_VALUES[uint8_t(operand[i])];
    const unsigned low = DIGIT_VALUES[uint8_t(operand[i + 1])];
    if (high > 15 || low > 15) {
      reportError(a, BAD_HEX_CHARACTER);
      return;
    }
    emitByte(a, int(high * 16 + low));
    i += 2;
    while (i < n && (operand[i] == ' ' || operand[i] == '\t')) ++i;
  }
}

void dsDirective(Assembler& a, std::string_view, std::string_view operand) {
  // The first two items that are known give the count and the fill value;
  // a forward reference does not take a place.
  std::array<int32_t, 2> values{0, 0};
  size_t known = 0;
  for (std::string_view item : cutQuotedItems(operand)) {
    int32_t value = evaluateExpression(a, item);
    if (isForward(value)) {
      reportError(a, FORWARD_IN_DS);
      continue;
    }
    if (known < values.size()) values[known] = value;
    ++known;
  }
  emitFill(a, values[1], values[0]);
}

}  // namespace karvelo
