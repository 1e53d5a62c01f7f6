#pragma once
// The output image: one byte for each address from $0200 to $FFFF, filled in
// assembly order (plain mode) or at each byte's load address (core-dump mode),
// and the object file written from it.
//
// Positions are image indexes (address - $0200 in core-dump mode). A byte
// whose position lies outside the image (more than 65024 bytes in plain mode,
// an address above $FFFF or a load address below $0200 in core-dump mode) is
// dropped, never wrapped over earlier bytes; the first such byte of a run is
// reported once and counted as one error.

#include <cstdint>
#include <string>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Allocates and clears the image; fillIndex = highWater = 0.
void createOutputBuffer(Assembler& a);
// emitByte at the image's last byte or beyond it, or before the image is made.
void emitByteSlow(Assembler& a, int32_t value);
// Stores the low 8 bits of value at fillIndex; fillIndex and locationCounter
// grow by 1 (also for a byte dropped outside the image).
[[gnu::always_inline]] inline void emitByte(Assembler& a, int32_t value) {
  AssemblerState& s = a.state;
  // Every position below the image's last byte is stored directly. (An
  // image once made has all its bytes, so one that is not empty is whole.)
  if (uint32_t(s.fillIndex) < uint32_t(IMAGE_SIZE - 1) && !s.outputBuffer.empty()) [[likely]] {
    s.locationCounter = int32_t(uint32_t(s.locationCounter) + 1u);
    s.outputBuffer[size_t(s.fillIndex)] = uint8_t(value);
    s.fillIndex += 1;
  } else {
    emitByteSlow(a, value);
  }
}
// Emits opcode and then the low operandBytes bytes (0 to 2) of operand, low
// byte first, as emitByte would one by one.
[[gnu::always_inline]] inline void emitInstructionBytes(Assembler& a, int32_t opcode, int32_t operand, int operandBytes) {
  AssemblerState& s = a.state;
  if (uint32_t(s.fillIndex) < uint32_t(IMAGE_SIZE - 3) && !s.outputBuffer.empty()) [[likely]] {
    uint8_t* to = s.outputBuffer.data() + s.fillIndex;
    to[0] = uint8_t(opcode);
    if (operandBytes > 0) to[1] = uint8_t(operand);
    if (operandBytes > 1) to[2] = uint8_t(operand >> 8);
    s.locationCounter = int32_t(uint32_t(s.locationCounter) + uint32_t(operandBytes + 1));
    s.fillIndex += operandBytes + 1;
    return;
  }
  emitByte(a, opcode);
  for (int k = 0; k < operandBytes; ++k) emitByte(a, operand >> (8 * k));
}
// Emits count copies of the low 8 bits of value, as count emitByte calls
// would; nothing for a count of zero or less.
void emitFill(Assembler& a, int32_t value, int32_t count);
// The current fillIndex.
[[nodiscard]] int32_t getFillIndex(const Assembler& a);
// Stores the low 8 bits of value at index without moving anything.
void patchByte(Assembler& a, int32_t index, int32_t value);
// Keeps the greatest position reached in highWater, then moves fillIndex to
// the image position of address ((address & $FFFF) - $0200, modulo 65536).
void setOrigin(Assembler& a, int32_t address);
// Prints the statistics line and writes the object file (the first
// highWater bytes of the image).
void writeObjectFile(Assembler& a, const std::string& name);
// Writes the bytes of the addresses start to end - 1 to a new file.
void writeStretch(Assembler& a, const std::string& name, int32_t start, int32_t end);
// Reads up to count bytes of a binary file into the image at fillIndex;
// fillIndex grows by count. A missing file is error "File not found".
void readBinary(Assembler& a, const std::string& name, int32_t count);

}  // namespace karvelo
