/*
 * Stores labels as a map from offset to label number plus an array of names indexed by that
 * number. Until createLabelTable succeeds, lookups give null and additions do nothing.
 */
#include "disassembler/label_table.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace delovan {

bool createLabelTable(LabelTable& table) {
  table.labelCount = 0;
  table.labelNames.reset(new (std::nothrow) std::array<char, LabelTable::NAME_SIZE>[LabelTable::MAX_LABELS]);
  table.labelMap.reset(new (std::nothrow) uint16_t[LabelTable::MAP_SIZE]);
  // Keep both arrays or neither: the functions below test only labelMap before they index
  // labelNames.
  if (!table.labelNames || !table.labelMap) {
    table.labelNames.reset();
    table.labelMap.reset();
    return false;
  }
  std::fill_n(table.labelMap.get(), LabelTable::MAP_SIZE, LabelTable::NO_LABEL);
  return true;
}

const char* labelAtOffset(const LabelTable& table, uint32_t offset) {
  if (!table.labelMap || offset >= LabelTable::MAP_SIZE) return nullptr;
  uint16_t number = table.labelMap[offset];
  // NO_LABEL is 0xFFFF, so an unlabelled offset also leaves here.
  if (number >= LabelTable::MAX_LABELS) return nullptr;
  return table.labelNames[number].data();
}

void addLabelAtOffset(LabelTable& table, uint32_t offset) {
  if (!table.labelMap || offset >= LabelTable::MAP_SIZE) return;
  // A repeated offset keeps its first number, and slot 7999 is the last one filled.
  if (labelAtOffset(table, offset) != nullptr || table.labelCount >= LabelTable::MAX_LABELS) return;
  std::array<char, LabelTable::NAME_SIZE>& name = table.labelNames[table.labelCount];
  std::snprintf(name.data(), name.size(), "LAB%u", unsigned(table.labelCount));
  table.labelMap[offset] = table.labelCount;
  ++table.labelCount;
}

}  // namespace delovan
