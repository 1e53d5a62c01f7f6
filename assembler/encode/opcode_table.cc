#include "assembler/encode/opcode_table.h"
#include "common/ascii_case.h"

#include <algorithm>

namespace karvelo {

namespace {

// Operand sizes of the rows.
constexpr int16_t NONE = 0;  // implied or accumulator: the opcode alone
constexpr int16_t ONE = 1;   // one operand byte
constexpr int16_t TWO = 2;   // two operand bytes, low byte first
constexpr int16_t REL = 3;   // relative branch: one offset byte

constexpr int compareNames(const char* x, const char* y) {
  for (;; ++x, ++y) {
    unsigned char cx = static_cast<unsigned char>(*x);
    unsigned char cy = static_cast<unsigned char>(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
  }
}

}  // namespace

// clang-format off
constexpr std::array<OpcodeEntry, OPCODE_COUNT> opcodeTable{{
    {"ADC",   0x6D, TWO},
    {"ADC#",  0x69, ONE},
    {"ADCIX", 0x61, ONE},
    {"ADCIY", 0x71, ONE},
    {"ADCX",  0x7D, TWO},
    {"ADCXZ", 0x75, ONE},
    {"ADCY",  0x79, TWO},
    {"ADCZ",  0x65, ONE},
    {"AND",   0x2D, TWO},
    {"AND#",  0x29, ONE},
    {"ANDIX", 0x21, ONE},
    {"ANDIY", 0x31, ONE},
    {"ANDX",  0x3D, TWO},
    {"ANDXZ", 0x35, ONE},
    {"ANDY",  0x39, TWO},
    {"ANDZ",  0x25, ONE},
    {"ASL",   0x0E, TWO},
    {"ASLA",  0x0A, NONE},
    {"ASLX",  0x1E, TWO},
    {"ASLXZ", 0x16, ONE},
    {"ASLZ",  0x06, ONE},
    {"BCC",   0x90, REL},
    {"BCS",   0xB0, REL},
    {"BEQ",   0xF0, REL},
    {"BIT",   0x2C, TWO},
    {"BITZ",  0x24, ONE},
    {"BMI",   0x30, REL},
    {"BNE",   0xD0, REL},
    {"BPL",   0x10, REL},
    {"BRK",   0x00, NONE},
    {"BVC",   0x50, REL},
    {"BVS",   0x70, REL},
    {"CLC",   0x18, NONE},
    {"CLD",   0xD8, NONE},
    {"CLI",   0x58, NONE},
    {"CLV",   0xB8, NONE},
    {"CMP",   0xCD, TWO},
    {"CMP#",  0xC9, ONE},
    {"CMPIX", 0xC1, ONE},
    {"CMPIY", 0xD1, ONE},
    {"CMPX",  0xDD, TWO},
    {"CMPXZ", 0xD5, ONE},
    {"CMPY",  0xD9, TWO},
    {"CMPZ",  0xC5, ONE},
    {"CPX",   0xEC, TWO},
    {"CPX#",  0xE0, ONE},
    {"CPXZ",  0xE4, ONE},
    {"CPY",   0xCC, TWO},
    {"CPY#",  0xC0, ONE},
    {"CPYZ",  0xC4, ONE},
    {"DEC",   0xCE, TWO},
    {"DECX",  0xDE, TWO},
    {"DECXZ", 0xD6, ONE},
    {"DECZ",  0xC6, ONE},
    {"DEX",   0xCA, NONE},
    {"DEY",   0x88, NONE},
    {"EOR",   0x4D, TWO},
    {"EOR#",  0x49, ONE},
    {"EORIX", 0x41, ONE},
    {"EORIY", 0x51, ONE},
    {"EORX",  0x5D, TWO},
    {"EORXZ", 0x55, ONE},
    {"EORY",  0x59, TWO},
    {"EORZ",  0x45, ONE},
    {"INC",   0xEE, TWO},
    {"INCX",  0xFE, TWO},
    {"INCXZ", 0xF6, ONE},
    {"INCZ",  0xE6, ONE},
    {"INX",   0xE8, NONE},
    {"INY",   0xC8, NONE},
    {"JMP",   0x4C, TWO},
    {"JMPIA", 0x6C, TWO},
    {"JSR",   0x20, TWO},
    {"LDA",   0xAD, TWO},
    {"LDA#",  0xA9, ONE},
    {"LDAIX", 0xA1, ONE},
    {"LDAIY", 0xB1, ONE},
    {"LDAX",  0xBD, TWO},
    {"LDAXZ", 0xB5, ONE},
    {"LDAY",  0xB9, TWO},
    {"LDAZ",  0xA5, ONE},
    {"LDX",   0xAE, TWO},
    {"LDX#",  0xA2, ONE},
    {"LDXY",  0xBE, TWO},
    {"LDXYZ", 0xB6, ONE},
    {"LDXZ",  0xA6, ONE},
    {"LDY",   0xAC, TWO},
    {"LDY#",  0xA0, ONE},
    {"LDYX",  0xBC, TWO},
    {"LDYXZ", 0xB4, ONE},
    {"LDYZ",  0xA4, ONE},
    {"LSR",   0x4E, TWO},
    {"LSRA",  0x4A, NONE},
    {"LSRX",  0x5E, TWO},
    {"LSRXZ", 0x56, ONE},
    {"LSRZ",  0x46, ONE},
    {"NOP",   0xEA, NONE},
    {"ORA",   0x0D, TWO},
    {"ORA#",  0x09, ONE},
    {"ORAIX", 0x01, ONE},
    {"ORAIY", 0x11, ONE},
    {"ORAX",  0x1D, TWO},
    {"ORAXZ", 0x15, ONE},
    {"ORAY",  0x19, TWO},
    {"ORAZ",  0x05, ONE},
    {"PHA",   0x48, NONE},
    {"PHP",   0x08, NONE},
    {"PLA",   0x68, NONE},
    {"PLP",   0x28, NONE},
    {"ROL",   0x2E, TWO},
    {"ROLA",  0x2A, NONE},
    {"ROLX",  0x3E, TWO},
    {"ROLXZ", 0x36, ONE},
    {"ROLZ",  0x26, ONE},
    {"ROR",   0x6E, TWO},
    {"RORA",  0x6A, NONE},
    {"RORX",  0x7E, TWO},
    {"RORXZ", 0x76, ONE},
    {"RORZ",  0x66, ONE},
    {"RTI",   0x40, NONE},
    {"RTS",   0x60, NONE},
    {"SBC",   0xED, TWO},
    {"SBC#",  0xE9, ONE},
    {"SBCIX", 0xE1, ONE},
    {"SBCIY", 0xF1, ONE},
    {"SBCX",  0xFD, TWO},
    {"SBCXZ", 0xF5, ONE},
    {"SBCY",  0xF9, TWO},
    {"SBCZ",  0xE5, ONE},
    {"SEC",   0x38, NONE},
    {"SED",   0xF8, NONE},
    {"SEI",   0x78, NONE},
    {"STA",   0x8D, TWO},
    {"STAIX", 0x81, ONE},
    {"STAIY", 0x91, ONE},
    {"STAX",  0x9D, TWO},
    {"STAXZ", 0x95, ONE},
    {"STAY",  0x99, TWO},
    {"STAZ",  0x85, ONE},
    {"STX",   0x8E, TWO},
    {"STXYZ", 0x96, ONE},
    {"STXZ",  0x86, ONE},
    {"STY",   0x8C, TWO},
    {"STYXZ", 0x94, ONE},
    {"STYZ",  0x84, ONE},
    {"TAX",   0xAA, NONE},
    {"TAY",   0xA8, NONE},
    {"TSX",   0xBA, NONE},
    {"TXA",   0x8A, NONE},
    {"TXS",   0x9A, NONE},
    {"TYA",   0x98, NONE},
}};
// clang-format on

namespace {

constexpr bool sortedByName() {
  for (size_t i = 1; i < opcodeTable.size(); ++i) {
    if (compareNames(opcodeTable[i - 1].name, opcodeTable[i].name) >= 0) return false;
  }
  return true;
}

constexpr bool rowsWellFormed() {
  for (const OpcodeEntry& row : opcodeTable) {
    size_t len = 0;
    while (row.name[len] != '\0') ++len;
    if (len < 3 || len > 5) return false;
    for (size_t i = 0; i < 3; ++i) {
      if (row.name[i] < 'A' || row.name[i] > 'Z') return false;
    }
    if (row.opcode < 0 || row.opcode > 255 || row.operandSize < NONE || row.operandSize > REL) return false;
  }
  return true;
}

static_assert(opcodeTable.size() == 151, "the NMOS 6502 has 151 documented mnemonic and mode combinations");
static_assert(sortedByName(), "the index by first letter needs the rows in ascending byte order of their names");
static_assert(rowsWellFormed(), "every row is a 3-letter mnemonic with a known suffix, an opcode byte and a size");

}  // namespace

void buildOpcodeIndex(std::array<int16_t, 27>& index) {
  index.fill(-1);
  index[26] = int16_t(OPCODE_COUNT - 1);
  for (int i = int(OPCODE_COUNT) - 1; i >= 0; --i) {
    index[size_t(opcodeTable[size_t(i)].name[0] - 'A')] = int16_t(i);
  }
  for (int k = 25; k >= 0; --k) {
    if (index[size_t(k)] < 0) index[size_t(k)] = index[size_t(k) + 1];
  }
}

namespace {

// A name of up to eight characters as one number whose order is the names'
// byte order: the first character in the highest byte, zeros after the end.
constexpr uint64_t packName(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < name.size() ? uint8_t(name[i]) : 0u);
  return key;
}

constexpr std::array<uint64_t, OPCODE_COUNT> buildPackedNames() {
  std::array<uint64_t, OPCODE_COUNT> keys{};
  for (size_t i = 0; i < OPCODE_COUNT; ++i) keys[i] = packName(opcodeTable[i].name);
  return keys;
}

constexpr std::array<uint64_t, OPCODE_COUNT> PACKED_NAMES = buildPackedNames();

// The rows by packed name in an open-addressed table of 512 slots (-1 free).
constexpr size_t OPCODE_SLOTS = 512;
constexpr size_t opcodeSlot(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 55); }

constexpr std::array<int16_t, OPCODE_SLOTS> buildOpcodeSlots() {
  std::array<int16_t, OPCODE_SLOTS> slots{};
  for (int16_t& slot : slots) slot = -1;
  for (size_t i = 0; i < OPCODE_COUNT; ++i) {
    size_t s = opcodeSlot(PACKED_NAMES[i]);
    while (slots[s] >= 0) s = (s + 1) % OPCODE_SLOTS;
    slots[s] = int16_t(i);
  }
  return slots;
}

constexpr std::array<int16_t, OPCODE_SLOTS> OPCODE_SLOT_ROWS = buildOpcodeSlots();

// The rows of the names with 'A' and with 'Z' appended, per row.
struct SuffixedRows {
  std::array<int16_t, OPCODE_COUNT> accumulator{};
  std::array<int16_t, OPCODE_COUNT> zeroPage{};
};

constexpr int16_t rowNamed(uint64_t key) {
  for (size_t j = 0; j < OPCODE_COUNT; ++j) {
    if (PACKED_NAMES[j] == key) return int16_t(j);
  }
  return -1;
}

constexpr SuffixedRows buildSuffixedRows() {
  SuffixedRows rows;
  for (size_t i = 0; i < OPCODE_COUNT; ++i) {
    size_t length = 0;
    while (opcodeTable[i].name[length] != '\0') ++length;
    // The suffix goes into the byte after the name.
    uint64_t shift = 56 - 8 * length;
    rows.accumulator[i] = rowNamed(PACKED_NAMES[i] | (uint64_t('A') << shift));
    rows.zeroPage[i] = rowNamed(PACKED_NAMES[i] | (uint64_t('Z') << shift));
  }
  return rows;
}

constexpr SuffixedRows SUFFIXED_ROWS = buildSuffixedRows();

// For the row of each three-letter mnemonic alone, the rows of the mnemonic
// with the suffixes an operand's form gives, in the order of MODE_SUFFIXES.
constexpr std::array<std::string_view, 7> MODE_SUFFIXES{"", "#", "A", "IY", "IX", "X", "Y"};
using ModeRows = std::array<std::array<int16_t, MODE_SUFFIXES.size()>, OPCODE_COUNT>;

constexpr ModeRows buildModeRows() {
  ModeRows rows{};
  for (size_t i = 0; i < OPCODE_COUNT; ++i) {
    for (size_t k = 0; k < MODE_SUFFIXES.size() && opcodeTable[i].name[3] == '\0'; ++k) {
      uint64_t key = PACKED_NAMES[i];
      for (size_t j = 0; j < MODE_SUFFIXES[k].size(); ++j) key |= uint64_t(uint8_t(MODE_SUFFIXES[k][j])) << (32 - 8 * j);
      rows[i][k] = rowNamed(key);
    }
  }
  return rows;
}

constexpr ModeRows MODE_ROWS = buildModeRows();

}  // namespace

int findInstruction(const std::array<int16_t, 27>& index, std::string_view mnemonic, std::string_view suffix) {
  size_t mode = 0;
  while (mode < MODE_SUFFIXES.size() && MODE_SUFFIXES[mode] != suffix) ++mode;
  if (mnemonic.size() != 3 || mode == MODE_SUFFIXES.size()) {
    OpcodeKey key(mnemonic);
    key.add(suffix);
    return key.find(index);
  }
  // A mnemonic of three characters with a known suffix is found alone, and
  // the row with the suffix from its table. (Clearing bit 5 of a character
  // makes it a given capital letter only when it is that letter in either
  // case, and the names of three characters are all letters.)
  const uint64_t key = uint64_t(uint8_t(mnemonic[0]) & 0xDF) << 56 | uint64_t(uint8_t(mnemonic[1]) & 0xDF) << 48 |
                       uint64_t(uint8_t(mnemonic[2]) & 0xDF) << 40;
  for (size_t s = opcodeSlot(key); OPCODE_SLOT_ROWS[s] >= 0; s = (s + 1) % OPCODE_SLOTS) {
    const size_t row = size_t(OPCODE_SLOT_ROWS[s]);
    if (PACKED_NAMES[row] == key) return MODE_ROWS[row][mode];
  }
  return -1;
}

int suffixedRow(int row, char suffix) {
  if (row < 0 || size_t(row) >= OPCODE_COUNT) return -1;
  if (suffix == 'A') return SUFFIXED_ROWS.accumulator[size_t(row)];
  if (suffix == 'Z') return SUFFIXED_ROWS.zeroPage[size_t(row)];
  return -1;
}

int findPackedOpcode(const std::array<int16_t, 27>& index, uint64_t key) {
  const unsigned first = unsigned(key >> 56);
  if (first < 'A' || first > 'Z') return -1;
  size_t letter = size_t(first - 'A');
  // The index is trusted only as far as it stays inside the table.
  int lo = std::max<int>(0, index[letter]);
  int hi = std::min<int>(int(OPCODE_COUNT) - 1, index[letter + 1]);
  // The row is found by its packed name directly; it counts only within the
  // rows the index gives for the first letter.
  for (size_t s = opcodeSlot(key); OPCODE_SLOT_ROWS[s] >= 0; s = (s + 1) % OPCODE_SLOTS) {
    int row = OPCODE_SLOT_ROWS[s];
    if (PACKED_NAMES[size_t(row)] == key) return row >= lo && row <= hi ? row : -1;
  }
  return -1;
}

int findOpcode(const std::array<int16_t, 27>& index, std::string& name) {
  // (The caller reports the key as it was looked for.)
  common::toUpperAscii(name);
  return OpcodeKey(name).find(index);
}

}  // namespace karvelo
