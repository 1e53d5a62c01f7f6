#pragma once
// The two passes over the input: pass 1 gives labels to the targets of
// absolute operands and branches, pass 2 writes the listing with them.

#include <cstdint>

#include "disassembler/disassembler_state.h"

namespace delovan {

// Pass 1: decodes state.inputFile from its read position to its end and gives
// a label to every absolute operand and branch target inside the file, in the
// order of first reference. Data bytes make no labels.
void scanLabels(DisassemblerState& state, int32_t startloc, int32_t dataloc);

// Pass 2: decodes state.inputFile again the same way and writes one line per
// instruction or data byte to state.outputFile, with the labels of pass 1;
// with state.extraComments each line ends in a comment with its address and
// bytes.
void writeListing(DisassemblerState& state, int32_t startloc, int32_t dataloc);

}  // namespace delovan
