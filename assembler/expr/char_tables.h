#pragma once
// The two tables from the PC character set (code page 437) to Commodore codes.

#include <array>
#include <cstdint>

namespace karvelo {

// PC character to PETSCII, indexed by the character as an unsigned byte.
extern const std::array<uint8_t, 256> petsciiTable;
// PC character to Commodore screen code.
extern const std::array<uint8_t, 256> screenCodeTable;

}  // namespace karvelo
