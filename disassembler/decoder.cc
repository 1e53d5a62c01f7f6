/*
 * Splits the input into items by peeking at up to three bytes, choosing the length from the first
 * byte's decodeTable row, and skipping only what the item uses, so a cut-off instruction loses no
 * bytes.
 */
#include "disassembler/decoder.h"

namespace delovan {

LinearDecoder::LinearDecoder(ByteReader& input, int32_t startloc, int32_t dataloc)
    : input_(input), address_(startloc), dataloc_(dataloc) {}

bool LinearDecoder::next(DecodedItem& item) {
  int first = input_.peek(0);
  if (first < 0) return false;
  item.address = address_;
  item.bytes[0] = uint8_t(first);
  item.row = &decodeTable[item.bytes[0]];
  item.length = 1;
  item.isData = true;
  if (!restIsData_ && address_ <= dataloc_) {
    int length = instructionLength(item.row->operandKind);
    bool complete = true;
    for (int i = 1; i < length; ++i) {
      int next = input_.peek(size_t(i));
      if (next < 0) {
        complete = false;
        break;
      }
      item.bytes[i] = uint8_t(next);
    }
    if (complete) {
      item.length = length;
      // Rows of OPERAND_UNDEFINED (and of any kind the table does not know)
      // are the only 1-byte rows other than OPERAND_NONE.
      item.isData = length == 1 && item.row->operandKind != OPERAND_NONE;
    } else {
      // Stays set for the rest of the input, so the operand bytes just peeked also come out as
      // data, even one that is a complete instruction by itself.
      restIsData_ = true;
    }
  }
  input_.skip(size_t(item.length));
  address_ += item.length;
  return true;
}

uint16_t wordOperand(const DecodedItem& item) { return uint16_t(item.bytes[1] | (item.bytes[2] << 8)); }

uint16_t branchTarget(const DecodedItem& item) {
  // Reads the byte as signed: 0xFE becomes -2, so a branch at 0x1000 targets 0x1000 + 2 - 2 =
  // 0x1000.
  int offset = item.bytes[1] < 128 ? item.bytes[1] : item.bytes[1] - 256;
  return uint16_t(uint32_t(item.address) + 2u + uint32_t(offset));
}

}  // namespace delovan
