#pragma once
// The output image: one byte for each address from $0200 to $FFFF, filled in
// assembly order (plain mode) or at each byte's load address (core-dump mode),
// and the object file written from it.

#include <cstdint>
#include <string>

#include "assembler/driver/assembler_state.h"

namespace karvelo {

// Allocates and clears the image; fillIndex = highWater = 0.
void createOutputBuffer(Assembler& a);
// Stores the low 8 bits of value at fillIndex; fillIndex and locationCounter
// grow by 1.
void emitByte(Assembler& a, int32_t value);
// The current fillIndex.
[[nodiscard]] int32_t getFillIndex(const Assembler& a);
// Stores the low 8 bits of value at index without moving anything.
void patchByte(Assembler& a, int32_t index, int32_t value);
// Moves fillIndex to the image position of address (core-dump mode).
void setOrigin(Assembler& a, int32_t address);
// Prints the statistics line and writes the object file.
void writeObjectFile(Assembler& a, const std::string& name);
// Writes the bytes of the addresses start to end - 1 to a new file.
void writeStretch(Assembler& a, const std::string& name, int32_t start, int32_t end);
// Reads up to count bytes of a binary file into the image at fillIndex;
// fillIndex grows by count.
void readBinary(Assembler& a, const std::string& name, int32_t count);

}  // namespace karvelo
