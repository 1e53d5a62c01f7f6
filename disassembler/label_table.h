#pragma once
// The table of generated labels: names "LAB0", "LAB1", ... given to offsets
// inside the input file, in the order in which pass 1 meets them.

#include <array>
#include <cstdint>
#include <memory>

namespace delovan {

struct LabelTable {
  // Label numbers stop here; later targets stay numbers in the listing.
  static constexpr uint16_t MAX_LABELS = 8000;
  // A map entry without a label. Any entry of MAX_LABELS or more counts as none.
  static constexpr uint16_t NO_LABEL = 0xFFFF;
  // One map entry for every offset 0 to 65535 from the start address.
  static constexpr uint32_t MAP_SIZE = 65536;
  // "LAB7999" and its terminating zero.
  static constexpr size_t NAME_SIZE = 8;

  // Slot n holds "LAB" followed by n in decimal.
  std::unique_ptr<std::array<char, NAME_SIZE>[]> labelNames;
  // The label number of each offset, NO_LABEL where there is none.
  std::unique_ptr<uint16_t[]> labelMap;
  // The number the next new label receives; never above MAX_LABELS.
  uint16_t labelCount = 0;
};

// Gets the memory of the table, empties it and sets every map entry to
// NO_LABEL; false when the memory cannot be had.
[[nodiscard]] bool createLabelTable(LabelTable& table);

// The name of the label at offset, or null (also for offsets of MAP_SIZE or
// more, and before the table is created).
[[nodiscard]] const char* labelAtOffset(const LabelTable& table, uint32_t offset);

// Gives offset the next label number unless it has a label already, all
// MAX_LABELS numbers are used up, or offset is MAP_SIZE or more.
void addLabelAtOffset(LabelTable& table, uint32_t offset);

}  // namespace delovan
