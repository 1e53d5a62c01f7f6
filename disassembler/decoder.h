#pragma once
// Linear decoding of the input: every instruction begins right after the
// previous one, from the first byte of the file to the last. Both passes walk
// the file through this decoder, so they meet the same instruction
// boundaries.

#include <cstdint>

#include "disassembler/byte_reader.h"
#include "disassembler/decode_table.h"

namespace delovan {

// One listing line's worth of input: an instruction with its operand bytes,
// or one data byte.
struct DecodedItem {
  int64_t address = 0;               // address of the first byte
  uint8_t bytes[3] = {};             // the bytes in file order
  int length = 1;                    // how many of bytes are used: 1 to 3
  bool isData = true;                // one data byte rather than an instruction
  const DecodeEntry* row = nullptr;  // the decoding row of bytes[0]
};

class LinearDecoder {
 public:
  // Decodes input from its read position; the first byte lies at startloc,
  // and bytes above dataloc are data.
  LinearDecoder(ByteReader& input, int32_t startloc, int32_t dataloc);

  // Takes the next item; false at the end of the file. A byte is data when
  // its address is above dataloc, when it is not an opcode, or when the file
  // ends inside the instruction it begins: then it and the operand bytes
  // that are present are data bytes each, and nothing is made up for the
  // missing ones.
  [[nodiscard]] bool next(DecodedItem& item);

 private:
  ByteReader& input_;
  int64_t address_;
  int32_t dataloc_;
  bool restIsData_ = false;  // the file ends inside an instruction already seen
};

// The 16-bit address of an OPERAND_WORD instruction's operand.
[[nodiscard]] uint16_t wordOperand(const DecodedItem& item);

// The target of an OPERAND_BRANCH instruction: the low 16 bits of the address
// after it plus the signed offset, modulo 65536.
[[nodiscard]] uint16_t branchTarget(const DecodedItem& item);

}  // namespace delovan
