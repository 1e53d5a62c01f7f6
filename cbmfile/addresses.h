#pragma once
// Addresses of the 6502's 64 KB as they are typed on the command line and
// shown in messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cbmfile {

// The size of the address space: an address is below it.
inline constexpr uint32_t ADDRESS_SPACE = 0x10000;

// Reads an address written as $0801, 0x0801 or 2049 (hexadecimal digits in
// either case); nothing when the text is anything else or the value is
// above $FFFF.
[[nodiscard]] std::optional<uint16_t> parseAddress(std::string_view text);

// "$0801 (2049)": the address in four hexadecimal digits and in decimal.
[[nodiscard]] std::string describeAddress(uint32_t address);

}  // namespace cbmfile
