#pragma once
// The state of one disassembly run, and the label lookups that depend on
// where the input file lies in memory.

#include <cstdint>
#include <memory>

#include "disassembler/byte_reader.h"
#include "disassembler/label_table.h"
#include "platform/text_writer.h"

namespace delovan {

struct DisassemblerState {
  int32_t startAddress = 0;               // address of the first byte of the input file (startloc)
  int64_t fileSize = -1;                  // length of the input in bytes; -1 when the directory search found nothing
  std::unique_ptr<ByteReader> inputFile;  // the input, binary
  std::unique_ptr<platform::DosTextWriter> outputFile;  // the listing, CR LF line ends
  uint16_t exitStatus = 0;                              // 1 after any reported error; the process exit status
  bool extraComments = false;  // -x: every listing line ends in a comment with its address and bytes
  LabelTable labels;
};

// The name of the label at address, or null when the address has none. An
// address counts only when it lies inside the file and less than 64 KiB
// above startAddress (see addLabel).
[[nodiscard]] const char* findLabel(const DisassemblerState& state, int64_t address);

// Gives address the next generated label, unless it has one already, lies
// outside the file, or all label numbers are used up.
void addLabel(DisassemblerState& state, int64_t address);

}  // namespace delovan
