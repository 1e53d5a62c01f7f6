#include "assembler/encode/encoder.h"

#include <string>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/encode/opcode_table.h"
#include "assembler/expr/evaluator.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/output/output_buffer.h"
#include "assembler/symbols/symbol_table.h"
#include "common/ascii_case.h"

namespace karvelo {

namespace {

// True when text ends with suffix, ignoring the case of ASCII letters. The
// suffixes are a few characters long and most operands end in none of them,
// so the last character is looked at first.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  const size_t n = text.size();
  const size_t k = suffix.size();
  if (n < k) return false;
  for (size_t i = 1; i <= k; ++i) {
    if (common::foldAscii(text[n - i]) != static_cast<unsigned char>(suffix[k - i])) return false;
  }
  return true;
}

void wrongSize(Assembler& a, int32_t value, const OpcodeEntry& row) {
  reportError(a, WRONG_SIZE, "(%ld) for %s", long(value), row.name);
}

}  // namespace

void encodeInstruction(Assembler& a, std::string_view mnemonic, std::string_view operand) {
  AssemblerState& s = a.state;
  std::string_view work = operand;
  std::string_view suffix;
  const size_t n = operand.size();

  // The operand's syntax gives the addressing-mode suffix of the key; the
  // first form that matches decides. (An immediate operand, the most common
  // kind, is looked at first: none of the forms before it starts with "#".)
  bool indirectJump = false;
  if (n >= 1 && operand[0] == '#') {
    work = std::string_view(operand.data() + 1, n - 1);
    suffix = "#";
  } else if (n == 1 && common::foldAscii(operand[0]) == 'A') {
    work = {};
    suffix = "A";
  } else if (n < 2 || (common::foldAscii(operand[n - 1]) != 'X' && common::foldAscii(operand[n - 1]) != 'Y' &&
                        operand[n - 1] != ')')) {
    // (Every form below ends in X, Y or a closing parenthesis.)
  } else if (n >= 5 && endsWithNoCase(operand, "),Y") && operand[0] == '(') {
    work = std::string_view(operand.data() + 1, n - 4);
    suffix = "IY";
  } else if (n >= 5 && endsWithNoCase(operand, ",X)") && operand[0] == '(') {
    work = std::string_view(operand.data() + 1, n - 4);
    suffix = "IX";
  } else if (n >= 2 && endsWithNoCase(operand, ",X")) {
    work = std::string_view(operand.data(), n - 2);
    suffix = "X";
  } else if (n >= 2 && endsWithNoCase(operand, ",Y")) {
    work = std::string_view(operand.data(), n - 2);
    suffix = "Y";
  } else if (n >= 2 && operand[0] == '(' && operand[n - 1] == ')' && common::equalsIgnoreCase(mnemonic, "JMP")) {
    work = std::string_view(operand.data() + 1, n - 2);
    indirectJump = true;
  }
  const std::string_view name = indirectJump ? std::string_view("JMPIA") : mnemonic;
  const int32_t value = work.empty() ? NO_OPERAND : evaluateExpression(a, work);
  const int b = findInstruction(s.opcodeIndex, name, suffix);

  // Choose the row: a bare mnemonic may be the accumulator form; a value
  // below 256 takes the zero-page form where one exists and LONG is not in
  // force. A forward marker is above 255 and so keeps the absolute form.
  int d = b;
  // (A row that was found has its suffixed forms in a table.)
  auto suffixed = [&](char more) {
    if (b >= 0) return suffixedRow(b, more);
    OpcodeKey key(name);
    key.add(suffix);
    key.add(more);
    return key.find(s.opcodeIndex);
  };
  if (value == NO_OPERAND) {
    if (name.size() + suffix.size() == 3) {
      int acc = suffixed('A');
      if (acc >= 0) d = acc;
    }
  } else if (!(b >= 0 && (opcodeTable[size_t(b)].operandSize != 2 || value >= 256 || s.forceLong != 0))) {
    int zeroPage = suffixed('Z');
    if (zeroPage >= 0) d = zeroPage;
  }

  if (d < 0) {
    // The key as it was looked for, upper-cased.
    std::string text(name);
    text += suffix;
    common::toUpperAscii(text);
    reportError(a, NOT_A_COMMAND, "(%s)", text.c_str());
    return;
  }
  if (value == GLOBAL_FORWARD) {
    deferInstruction(a, *s.globalSymbols, d, work);
  } else if (value == LOCAL_FORWARD) {
    deferInstruction(a, *s.localSymbols, d, work);
  } else {
    emitInstruction(a, d, value);
  }
}

void emitInstruction(Assembler& a, int row, int32_t value) {
  const OpcodeEntry& entry = opcodeTable[size_t(row)];
  int32_t operand = value;
  switch (entry.operandSize) {
    case 0:
      if (value != NO_OPERAND) wrongSize(a, value, entry);
      break;
    case 1:
      if (value == NO_OPERAND || value >= 256) wrongSize(a, value, entry);
      break;
    case 2:
      if (value == NO_OPERAND) wrongSize(a, value, entry);
      break;
    case 3: {
      int32_t target = value;
      if (value == NO_OPERAND) {
        wrongSize(a, value, entry);
        target = a.state.locationCounter;  // a branch to itself
      }
      // The offset counts from the byte after the two-byte instruction.
      operand = int32_t(uint32_t(target) - (uint32_t(a.state.locationCounter) + 2u));
      if (operand < -128 || operand > 127) {
        reportError(a, BRANCH_TOO_LONG, "(%ld)", long(operand));
      }
      break;
    }
    default:
      return;
  }
  emitInstructionBytes(a, entry.opcode, operand, entry.operandSize == 3 ? 1 : entry.operandSize);
}

void deferInstruction(Assembler& a, SymbolTable& table, int row, std::string_view operandText) {
  const OpcodeEntry& entry = opcodeTable[size_t(row)];
  const AssemblerState& s = a.state;
  if (entry.operandSize == 0) {
    reportError(a, WRONG_SIZE);
    emitByte(a, entry.opcode);
    return;
  }
  // The record is made before the opcode goes out: its fill index is that of
  // the operand byte, its location the address of the opcode.
  const PatchKind kind = entry.operandSize == 1 ? PatchLow : entry.operandSize == 2 ? PatchWord : PatchBranch;
  recordForwardRef(a, table, operandText, getFillIndex(a) + 1, s.locationCounter & 0xFFFF, s.lineNumber, kind);
  emitInstructionBytes(a, entry.opcode, 0, entry.operandSize == 2 ? 2 : 1);
}

}  // namespace karvelo
