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

#include "common/ascii_case.h"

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

// The row of an upper-case name of one to seven characters packed into a
// number, the first character in the highest byte and zeros after the end;
// -1 when there is none. Only the rows the index gives for the name's first
// letter count.
[[nodiscard]] int findPackedOpcode(const std::array<int16_t, 27>& index, uint64_t key);

// The key of a mnemonic and its mode suffix ("LDA" and "#"): its characters
// upper-cased and packed as findPackedOpcode takes them, while they fit.
class OpcodeKey {
 public:
  explicit OpcodeKey(std::string_view mnemonic) {
    for (char c : mnemonic) add(c);
  }
  void add(char c) {
    const unsigned char u = common::foldAscii(c);
    if (u == 0 || length_ >= 7) {
      fits_ = false;
    } else {
      packed_ |= uint64_t(u) << (56 - 8 * length_);
    }
    ++length_;
  }
  void add(std::string_view suffix) {
    for (char c : suffix) add(c);
  }
  [[nodiscard]] int find(const std::array<int16_t, 27>& index) const {
    return fits_ && length_ != 0 ? findPackedOpcode(index, packed_) : -1;
  }

 private:
  uint64_t packed_ = 0;
  size_t length_ = 0;
  bool fits_ = true;
};

// The row of mnemonic with suffix appended, or -1, as OpcodeKey finds it
// through a built index; a mnemonic of three characters with a suffix that an
// operand's form gives is found alone and its suffixed row taken from a table.
[[nodiscard]] int findInstruction(const std::array<int16_t, 27>& index, std::string_view mnemonic,
                                  std::string_view suffix);

// Upper-cases name in place and returns its row, or -1.
[[nodiscard]] int findOpcode(const std::array<int16_t, 27>& index, std::string& name);

}  // namespace karvelo
