#include "cbmfile/addresses.h"

#include "common/format.h"

namespace cbmfile {

namespace {

// The value of a digit in the given base, or -1.
int digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::optional<uint16_t> parseAddress(std::string_view text) {
  int base = 10;
  if (text.starts_with("$")) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = digitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = value * uint32_t(base) + uint32_t(digit);
    if (value >= ADDRESS_SPACE) return std::nullopt;
  }
  return uint16_t(value);
}

std::string describeAddress(uint32_t address) {
  return common::format("$%04X (%u)", unsigned(address), unsigned(address));
}

}  // namespace cbmfile
