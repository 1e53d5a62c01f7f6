#pragma once
// The 151 documented instructions of the NMOS 6502, keyed by mnemonic plus
// addressing-mode suffix ("LDA", "LDA#", "LDAZ", "LDAIY", ...), sorted by key.
//
// Suffixes: none (absolute; implied for implied-only mnemonics; relative for
// branches), "#" immediate, "A" accumulator, "IA" indirect, "IX" (zp,X),
// "IY" (zp),Y, "X" abs,X, "XZ" zp,X, "Y" abs,Y, "YZ" zp,Y, "Z" zero page.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace karvelo {

struct OpcodeEntry {
  const char* name;     // mnemonic and mode suffix, upper case
  int16_t opcode;       // 0 to 255
  int16_t operandSize;  // 0, 1, 2, or 3 for a relative branch
};

inline constexpr size_t OPCODE_COUNT = 151;

// The rows in ascending byte order of their names.
extern const std::array<OpcodeEntry, OPCODE_COUNT> opcodeTable;

// For every row, the row whose name is this row's name with suffix appended
// ("LDA" and 'Z' give "LDAZ"), or -1 when there is none.
[[nodiscard]] int suffixedRow(int row, char suffix);

// Fills index: entry k is the first row whose name begins with letter k
// (A = 0); a letter without rows takes the next letter's entry; entry 26 is
// the last row.
void buildOpcodeIndex(std::array<int16_t, 27>& index);

// Upper-cases name in place and returns its row, or -1. Only the rows of the
// name's first letter are searched (binary search between index entries).
[[nodiscard]] int findOpcode(const std::array<int16_t, 27>& index, std::string& name);

// The row of an upper-case name of one to seven characters packed into a
// number, the first character in the highest byte and zeros after the end
// (the key findOpcode makes of a name); -1 when there is none.
[[nodiscard]] int findPackedOpcode(const std::array<int16_t, 27>& index, uint64_t key);

}  // namespace karvelo
