#include "disassembler/disassembler_state.h"

namespace delovan {

namespace {

// Where labels can be: an address is looked up by its offset from
// startAddress, and only offsets 0 to 65535 that lie inside the file have a
// map entry. Operand values and branch targets are 16-bit, so every offset a
// target can name is below 65536 and inside the file exactly when the target
// is at least startAddress and less than fileSize bytes above it. The passes
// look up their current address with its full width: in a file that reaches
// 64 KiB or more past startAddress, a byte there has an offset of 65536 or
// more and so never shows the label of the byte 64 KiB below it.
// Returns -1 when the address has no map entry.
int64_t mapOffset(const DisassemblerState& state, int64_t address) {
  int64_t offset = address - state.startAddress;
  if (offset < 0 || offset >= state.fileSize || offset >= int64_t(LabelTable::MAP_SIZE)) return -1;
  return offset;
}

}  // namespace

const char* findLabel(const DisassemblerState& state, int64_t address) {
  int64_t offset = mapOffset(state, address);
  if (offset < 0) return nullptr;
  return labelAtOffset(state.labels, uint32_t(offset));
}

void addLabel(DisassemblerState& state, int64_t address) {
  int64_t offset = mapOffset(state, address);
  if (offset < 0) return;
  addLabelAtOffset(state.labels, uint32_t(offset));
}

}  // namespace delovan
