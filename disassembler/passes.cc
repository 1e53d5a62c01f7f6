#include "disassembler/passes.h"

#include <string>

#include "disassembler/decoder.h"

namespace delovan {

namespace {

// The line before an absolute instruction whose operand is below 256. Other
// assemblers read a comment; karvelo ends the comment at the DEL character
// and reads the directive LONG, which keeps the instruction's absolute form.
constexpr std::string_view LONG_MARKER = "; \x7f\tLONG PARAMETER\n";

// Appends value in lower-case hexadecimal without leading zeros.
void appendHex(std::string& line, uint64_t value) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value & 15];
    value >>= 4;
  } while (value != 0);
  while (count > 0) line += digits[--count];
}

// "\t; address : b1, b2, b3": the address and the item's bytes in file order.
void appendComment(std::string& line, const DecodedItem& item) {
  line += "\t; ";
  appendHex(line, uint64_t(item.address));
  line += " : ";
  for (int i = 0; i < item.length; ++i) {
    if (i > 0) line += ", ";
    appendHex(line, item.bytes[i]);
  }
}

// "\nNAME\tEQU\t*+n\n" when the byte n after the instruction's first has a
// label: such a label cannot begin a line, so it is defined relative to the
// instruction that follows.
void appendInnerLabel(std::string& line, const DisassemblerState& state, const DecodedItem& item, int n) {
  const char* name = findLabel(state, item.address + n);
  if (name == nullptr) return;
  line += '\n';
  line += name;
  line += "\tEQU\t*+";
  line += char('0' + n);
  line += '\n';
}

// The operand as its label when it has one, otherwise "$" and hexadecimal.
void appendAddress(std::string& line, const DisassemblerState& state, uint16_t address) {
  const char* name = findLabel(state, address);
  if (name != nullptr) {
    line += name;
  } else {
    line += '$';
    appendHex(line, address);
  }
}

// Everything after the line's own label: the instruction or data byte, with
// its comment under -x.
void appendItem(std::string& line, const DisassemblerState& state, const DecodedItem& item, bool lineHasLabel) {
  const DecodeEntry& row = *item.row;
  if (item.isData) {
    line += "\tDB\t$";
    appendHex(line, item.bytes[0]);
    if (state.extraComments) appendComment(line, item);
    return;
  }
  switch (row.operandKind) {
    case OPERAND_NONE:
      line += '\t';
      line += row.mnemonic;
      line += row.suffix;
      // Without a suffix the comment needs a second tab to stand in the
      // same column as the others.
      if (state.extraComments && row.suffix.empty()) line += '\t';
      break;
    case OPERAND_BYTE:
      appendInnerLabel(line, state, item, 1);
      line += '\t';
      line += row.mnemonic;
      line += '$';
      appendHex(line, item.bytes[1]);
      line += row.suffix;
      break;
    case OPERAND_WORD: {
      appendInnerLabel(line, state, item, 1);
      appendInnerLabel(line, state, item, 2);
      uint16_t operand = wordOperand(item);
      if (operand < 256) {
        if (lineHasLabel) line += '\n';
        line += LONG_MARKER;
      }
      line += '\t';
      line += row.mnemonic;
      appendAddress(line, state, operand);
      line += row.suffix;
      break;
    }
    case OPERAND_BRANCH:
      appendInnerLabel(line, state, item, 1);
      line += '\t';
      line += row.mnemonic;
      appendAddress(line, state, branchTarget(item));
      line += row.suffix;
      break;
  }
  if (state.extraComments) appendComment(line, item);
}

}  // namespace

void scanLabels(DisassemblerState& state, int32_t startloc, int32_t dataloc) {
  LinearDecoder decoder(*state.inputFile, startloc, dataloc);
  DecodedItem item;
  while (decoder.next(item)) {
    if (item.isData) continue;
    if (item.row->operandKind == OPERAND_WORD) addLabel(state, wordOperand(item));
    if (item.row->operandKind == OPERAND_BRANCH) addLabel(state, branchTarget(item));
  }
}

void writeListing(DisassemblerState& state, int32_t startloc, int32_t dataloc) {
  LinearDecoder decoder(*state.inputFile, startloc, dataloc);
  DecodedItem item;
  std::string line;
  while (decoder.next(item)) {
    line.clear();
    const char* name = findLabel(state, item.address);
    if (name != nullptr) line += name;
    appendItem(line, state, item, name != nullptr);
    line += '\n';
    state.outputFile->write(line);
  }
}

}  // namespace delovan
