#pragma once
// The decoding table: one row for every opcode byte of the NMOS 6502.
//
// Each row gives the text written before the operand (the mnemonic, and for
// instructions with an operand a tab and the opening "(" or "#"), what kind
// of operand follows the opcode, and the text written after the operand. The
// 151 documented opcodes have rows of their own; the other 105 byte values
// are not instructions and are listed as data bytes.

#include <array>
#include <cstdint>
#include <string_view>

namespace delovan {

// The operand that follows an opcode.
inline constexpr int16_t OPERAND_UNDEFINED = -1;  // not an instruction: one data byte
inline constexpr int16_t OPERAND_NONE = 0;        // no operand byte (1-byte instruction)
inline constexpr int16_t OPERAND_BYTE = 1;        // one byte, always written as a number
inline constexpr int16_t OPERAND_WORD = 2;        // an address, low byte first; may become a label
inline constexpr int16_t OPERAND_BRANCH = 4;      // a signed offset from the next instruction

struct DecodeEntry {
  uint8_t opcode;             // the byte this row describes (its index in the table)
  std::string_view mnemonic;  // mnemonic in capitals, then tab and "(" or "#" when an operand follows
  int16_t operandKind;        // one of the OPERAND_ constants
  std::string_view suffix;    // written after the operand: ",X)", "),Y", ",X", ",Y", ")", "A" or empty
};

// The number of bytes an instruction of this kind takes, opcode included; 1
// for OPERAND_NONE, OPERAND_UNDEFINED and any unknown kind.
[[nodiscard]] constexpr int instructionLength(int16_t operandKind) {
  switch (operandKind) {
    case OPERAND_BYTE:
    case OPERAND_BRANCH:
      return 2;
    case OPERAND_WORD:
      return 3;
    default:
      return 1;
  }
}

// clang-format off
inline constexpr std::array<DecodeEntry, 256> decodeTable = {{
    {0x00, "BRK",    OPERAND_NONE,      ""    },  // implied
    {0x01, "ORA\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0x02, "",       OPERAND_UNDEFINED, ""    },
    {0x03, "",       OPERAND_UNDEFINED, ""    },
    {0x04, "",       OPERAND_UNDEFINED, ""    },
    {0x05, "ORA\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x06, "ASL\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x07, "",       OPERAND_UNDEFINED, ""    },
    {0x08, "PHP",    OPERAND_NONE,      ""    },  // implied
    {0x09, "ORA\t#", OPERAND_BYTE,      ""    },  // immediate
    {0x0A, "ASL\t",  OPERAND_NONE,      "A"   },  // accumulator
    {0x0B, "",       OPERAND_UNDEFINED, ""    },
    {0x0C, "",       OPERAND_UNDEFINED, ""    },
    {0x0D, "ORA\t",  OPERAND_WORD,      ""    },  // absolute
    {0x0E, "ASL\t",  OPERAND_WORD,      ""    },  // absolute
    {0x0F, "",       OPERAND_UNDEFINED, ""    },
    {0x10, "BPL\t",  OPERAND_BRANCH,    ""    },  // relative
    {0x11, "ORA\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0x12, "",       OPERAND_UNDEFINED, ""    },
    {0x13, "",       OPERAND_UNDEFINED, ""    },
    {0x14, "",       OPERAND_UNDEFINED, ""    },
    {0x15, "ORA\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x16, "ASL\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x17, "",       OPERAND_UNDEFINED, ""    },
    {0x18, "CLC",    OPERAND_NONE,      ""    },  // implied
    {0x19, "ORA\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0x1A, "",       OPERAND_UNDEFINED, ""    },
    {0x1B, "",       OPERAND_UNDEFINED, ""    },
    {0x1C, "",       OPERAND_UNDEFINED, ""    },
    {0x1D, "ORA\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x1E, "ASL\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x1F, "",       OPERAND_UNDEFINED, ""    },
    {0x20, "JSR\t",  OPERAND_WORD,      ""    },  // absolute
    {0x21, "AND\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0x22, "",       OPERAND_UNDEFINED, ""    },
    {0x23, "",       OPERAND_UNDEFINED, ""    },
    {0x24, "BIT\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x25, "AND\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x26, "ROL\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x27, "",       OPERAND_UNDEFINED, ""    },
    {0x28, "PLP",    OPERAND_NONE,      ""    },  // implied
    {0x29, "AND\t#", OPERAND_BYTE,      ""    },  // immediate
    {0x2A, "ROL\t",  OPERAND_NONE,      "A"   },  // accumulator
    {0x2B, "",       OPERAND_UNDEFINED, ""    },
    {0x2C, "BIT\t",  OPERAND_WORD,      ""    },  // absolute
    {0x2D, "AND\t",  OPERAND_WORD,      ""    },  // absolute
    {0x2E, "ROL\t",  OPERAND_WORD,      ""    },  // absolute
    {0x2F, "",       OPERAND_UNDEFINED, ""    },
    {0x30, "BMI\t",  OPERAND_BRANCH,    ""    },  // relative
    {0x31, "AND\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0x32, "",       OPERAND_UNDEFINED, ""    },
    {0x33, "",       OPERAND_UNDEFINED, ""    },
    {0x34, "",       OPERAND_UNDEFINED, ""    },
    {0x35, "AND\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x36, "ROL\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x37, "",       OPERAND_UNDEFINED, ""    },
    {0x38, "SEC",    OPERAND_NONE,      ""    },  // implied
    {0x39, "AND\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0x3A, "",       OPERAND_UNDEFINED, ""    },
    {0x3B, "",       OPERAND_UNDEFINED, ""    },
    {0x3C, "",       OPERAND_UNDEFINED, ""    },
    {0x3D, "AND\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x3E, "ROL\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x3F, "",       OPERAND_UNDEFINED, ""    },
    {0x40, "RTI",    OPERAND_NONE,      ""    },  // implied
    {0x41, "EOR\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0x42, "",       OPERAND_UNDEFINED, ""    },
    {0x43, "",       OPERAND_UNDEFINED, ""    },
    {0x44, "",       OPERAND_UNDEFINED, ""    },
    {0x45, "EOR\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x46, "LSR\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x47, "",       OPERAND_UNDEFINED, ""    },
    {0x48, "PHA",    OPERAND_NONE,      ""    },  // implied
    {0x49, "EOR\t#", OPERAND_BYTE,      ""    },  // immediate
    {0x4A, "LSR\t",  OPERAND_NONE,      "A"   },  // accumulator
    {0x4B, "",       OPERAND_UNDEFINED, ""    },
    {0x4C, "JMP\t",  OPERAND_WORD,      ""    },  // absolute
    {0x4D, "EOR\t",  OPERAND_WORD,      ""    },  // absolute
    {0x4E, "LSR\t",  OPERAND_WORD,      ""    },  // absolute
    {0x4F, "",       OPERAND_UNDEFINED, ""    },
    {0x50, "BVC\t",  OPERAND_BRANCH,    ""    },  // relative
    {0x51, "EOR\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0x52, "",       OPERAND_UNDEFINED, ""    },
    {0x53, "",       OPERAND_UNDEFINED, ""    },
    {0x54, "",       OPERAND_UNDEFINED, ""    },
    {0x55, "EOR\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x56, "LSR\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x57, "",       OPERAND_UNDEFINED, ""    },
    {0x58, "CLI",    OPERAND_NONE,      ""    },  // implied
    {0x59, "EOR\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0x5A, "",       OPERAND_UNDEFINED, ""    },
    {0x5B, "",       OPERAND_UNDEFINED, ""    },
    {0x5C, "",       OPERAND_UNDEFINED, ""    },
    {0x5D, "EOR\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x5E, "LSR\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x5F, "",       OPERAND_UNDEFINED, ""    },
    {0x60, "RTS",    OPERAND_NONE,      ""    },  // implied
    {0x61, "ADC\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0x62, "",       OPERAND_UNDEFINED, ""    },
    {0x63, "",       OPERAND_UNDEFINED, ""    },
    {0x64, "",       OPERAND_UNDEFINED, ""    },
    {0x65, "ADC\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x66, "ROR\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x67, "",       OPERAND_UNDEFINED, ""    },
    {0x68, "PLA",    OPERAND_NONE,      ""    },  // implied
    {0x69, "ADC\t#", OPERAND_BYTE,      ""    },  // immediate
    {0x6A, "ROR\t",  OPERAND_NONE,      "A"   },  // accumulator
    {0x6B, "",       OPERAND_UNDEFINED, ""    },
    {0x6C, "JMP\t(", OPERAND_WORD,      ")"   },  // indirect
    {0x6D, "ADC\t",  OPERAND_WORD,      ""    },  // absolute
    {0x6E, "ROR\t",  OPERAND_WORD,      ""    },  // absolute
    {0x6F, "",       OPERAND_UNDEFINED, ""    },
    {0x70, "BVS\t",  OPERAND_BRANCH,    ""    },  // relative
    {0x71, "ADC\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0x72, "",       OPERAND_UNDEFINED, ""    },
    {0x73, "",       OPERAND_UNDEFINED, ""    },
    {0x74, "",       OPERAND_UNDEFINED, ""    },
    {0x75, "ADC\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x76, "ROR\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x77, "",       OPERAND_UNDEFINED, ""    },
    {0x78, "SEI",    OPERAND_NONE,      ""    },  // implied
    {0x79, "ADC\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0x7A, "",       OPERAND_UNDEFINED, ""    },
    {0x7B, "",       OPERAND_UNDEFINED, ""    },
    {0x7C, "",       OPERAND_UNDEFINED, ""    },
    {0x7D, "ADC\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x7E, "ROR\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x7F, "",       OPERAND_UNDEFINED, ""    },
    {0x80, "",       OPERAND_UNDEFINED, ""    },
    {0x81, "STA\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0x82, "",       OPERAND_UNDEFINED, ""    },
    {0x83, "",       OPERAND_UNDEFINED, ""    },
    {0x84, "STY\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x85, "STA\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x86, "STX\t",  OPERAND_BYTE,      ""    },  // zero page
    {0x87, "",       OPERAND_UNDEFINED, ""    },
    {0x88, "DEY",    OPERAND_NONE,      ""    },  // implied
    {0x89, "",       OPERAND_UNDEFINED, ""    },
    {0x8A, "TXA",    OPERAND_NONE,      ""    },  // implied
    {0x8B, "",       OPERAND_UNDEFINED, ""    },
    {0x8C, "STY\t",  OPERAND_WORD,      ""    },  // absolute
    {0x8D, "STA\t",  OPERAND_WORD,      ""    },  // absolute
    {0x8E, "STX\t",  OPERAND_WORD,      ""    },  // absolute
    {0x8F, "",       OPERAND_UNDEFINED, ""    },
    {0x90, "BCC\t",  OPERAND_BRANCH,    ""    },  // relative
    {0x91, "STA\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0x92, "",       OPERAND_UNDEFINED, ""    },
    {0x93, "",       OPERAND_UNDEFINED, ""    },
    {0x94, "STY\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x95, "STA\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0x96, "STX\t",  OPERAND_BYTE,      ",Y"  },  // zero page,Y
    {0x97, "",       OPERAND_UNDEFINED, ""    },
    {0x98, "TYA",    OPERAND_NONE,      ""    },  // implied
    {0x99, "STA\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0x9A, "TXS",    OPERAND_NONE,      ""    },  // implied
    {0x9B, "",       OPERAND_UNDEFINED, ""    },
    {0x9C, "",       OPERAND_UNDEFINED, ""    },
    {0x9D, "STA\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0x9E, "",       OPERAND_UNDEFINED, ""    },
    {0x9F, "",       OPERAND_UNDEFINED, ""    },
    {0xA0, "LDY\t#", OPERAND_BYTE,      ""    },  // immediate
    {0xA1, "LDA\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0xA2, "LDX\t#", OPERAND_BYTE,      ""    },  // immediate
    {0xA3, "",       OPERAND_UNDEFINED, ""    },
    {0xA4, "LDY\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xA5, "LDA\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xA6, "LDX\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xA7, "",       OPERAND_UNDEFINED, ""    },
    {0xA8, "TAY",    OPERAND_NONE,      ""    },  // implied
    {0xA9, "LDA\t#", OPERAND_BYTE,      ""    },  // immediate
    {0xAA, "TAX",    OPERAND_NONE,      ""    },  // implied
    {0xAB, "",       OPERAND_UNDEFINED, ""    },
    {0xAC, "LDY\t",  OPERAND_WORD,      ""    },  // absolute
    {0xAD, "LDA\t",  OPERAND_WORD,      ""    },  // absolute
    {0xAE, "LDX\t",  OPERAND_WORD,      ""    },  // absolute
    {0xAF, "",       OPERAND_UNDEFINED, ""    },
    {0xB0, "BCS\t",  OPERAND_BRANCH,    ""    },  // relative
    {0xB1, "LDA\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0xB2, "",       OPERAND_UNDEFINED, ""    },
    {0xB3, "",       OPERAND_UNDEFINED, ""    },
    {0xB4, "LDY\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0xB5, "LDA\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0xB6, "LDX\t",  OPERAND_BYTE,      ",Y"  },  // zero page,Y
    {0xB7, "",       OPERAND_UNDEFINED, ""    },
    {0xB8, "CLV",    OPERAND_NONE,      ""    },  // implied
    {0xB9, "LDA\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0xBA, "TSX",    OPERAND_NONE,      ""    },  // implied
    {0xBB, "",       OPERAND_UNDEFINED, ""    },
    {0xBC, "LDY\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0xBD, "LDA\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0xBE, "LDX\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0xBF, "",       OPERAND_UNDEFINED, ""    },
    {0xC0, "CPY\t#", OPERAND_BYTE,      ""    },  // immediate
    {0xC1, "CMP\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0xC2, "",       OPERAND_UNDEFINED, ""    },
    {0xC3, "",       OPERAND_UNDEFINED, ""    },
    {0xC4, "CPY\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xC5, "CMP\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xC6, "DEC\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xC7, "",       OPERAND_UNDEFINED, ""    },
    {0xC8, "INY",    OPERAND_NONE,      ""    },  // implied
    {0xC9, "CMP\t#", OPERAND_BYTE,      ""    },  // immediate
    {0xCA, "DEX",    OPERAND_NONE,      ""    },  // implied
    {0xCB, "",       OPERAND_UNDEFINED, ""    },
    {0xCC, "CPY\t",  OPERAND_WORD,      ""    },  // absolute
    {0xCD, "CMP\t",  OPERAND_WORD,      ""    },  // absolute
    {0xCE, "DEC\t",  OPERAND_WORD,      ""    },  // absolute
    {0xCF, "",       OPERAND_UNDEFINED, ""    },
    {0xD0, "BNE\t",  OPERAND_BRANCH,    ""    },  // relative
    {0xD1, "CMP\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0xD2, "",       OPERAND_UNDEFINED, ""    },
    {0xD3, "",       OPERAND_UNDEFINED, ""    },
    {0xD4, "",       OPERAND_UNDEFINED, ""    },
    {0xD5, "CMP\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0xD6, "DEC\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0xD7, "",       OPERAND_UNDEFINED, ""    },
    {0xD8, "CLD",    OPERAND_NONE,      ""    },  // implied
    {0xD9, "CMP\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0xDA, "",       OPERAND_UNDEFINED, ""    },
    {0xDB, "",       OPERAND_UNDEFINED, ""    },
    {0xDC, "",       OPERAND_UNDEFINED, ""    },
    {0xDD, "CMP\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0xDE, "DEC\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0xDF, "",       OPERAND_UNDEFINED, ""    },
    {0xE0, "CPX\t#", OPERAND_BYTE,      ""    },  // immediate
    {0xE1, "SBC\t(", OPERAND_BYTE,      ",X)" },  // (zero page,X)
    {0xE2, "",       OPERAND_UNDEFINED, ""    },
    {0xE3, "",       OPERAND_UNDEFINED, ""    },
    {0xE4, "CPX\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xE5, "SBC\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xE6, "INC\t",  OPERAND_BYTE,      ""    },  // zero page
    {0xE7, "",       OPERAND_UNDEFINED, ""    },
    {0xE8, "INX",    OPERAND_NONE,      ""    },  // implied
    {0xE9, "SBC\t#", OPERAND_BYTE,      ""    },  // immediate
    {0xEA, "NOP",    OPERAND_NONE,      ""    },  // implied
    {0xEB, "",       OPERAND_UNDEFINED, ""    },
    {0xEC, "CPX\t",  OPERAND_WORD,      ""    },  // absolute
    {0xED, "SBC\t",  OPERAND_WORD,      ""    },  // absolute
    {0xEE, "INC\t",  OPERAND_WORD,      ""    },  // absolute
    {0xEF, "",       OPERAND_UNDEFINED, ""    },
    {0xF0, "BEQ\t",  OPERAND_BRANCH,    ""    },  // relative
    {0xF1, "SBC\t(", OPERAND_BYTE,      "),Y" },  // (zero page),Y
    {0xF2, "",       OPERAND_UNDEFINED, ""    },
    {0xF3, "",       OPERAND_UNDEFINED, ""    },
    {0xF4, "",       OPERAND_UNDEFINED, ""    },
    {0xF5, "SBC\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0xF6, "INC\t",  OPERAND_BYTE,      ",X"  },  // zero page,X
    {0xF7, "",       OPERAND_UNDEFINED, ""    },
    {0xF8, "SED",    OPERAND_NONE,      ""    },  // implied
    {0xF9, "SBC\t",  OPERAND_WORD,      ",Y"  },  // absolute,Y
    {0xFA, "",       OPERAND_UNDEFINED, ""    },
    {0xFB, "",       OPERAND_UNDEFINED, ""    },
    {0xFC, "",       OPERAND_UNDEFINED, ""    },
    {0xFD, "SBC\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0xFE, "INC\t",  OPERAND_WORD,      ",X"  },  // absolute,X
    {0xFF, "",       OPERAND_UNDEFINED, ""    },
}};
// clang-format on

namespace decode_table_checks {

// Every row sits at the index of its own opcode, so the table can be indexed
// by the byte read.
constexpr bool rowsInOpcodeOrder() {
  for (size_t i = 0; i < decodeTable.size(); ++i) {
    if (decodeTable[i].opcode != i) return false;
  }
  return true;
}

constexpr int documentedOpcodes() {
  int count = 0;
  for (const DecodeEntry& row : decodeTable) {
    if (row.operandKind != OPERAND_UNDEFINED) ++count;
  }
  return count;
}

// The texts fit the 8-byte fields they were designed for; rows that are not
// instructions have empty texts; an operand kind other than NONE goes with a
// mnemonic that ends in the tab (and opening text) before the operand; the
// accumulator suffix "A" belongs to 1-byte rows, which then end in a tab.
constexpr bool rowsWellFormed() {
  for (const DecodeEntry& row : decodeTable) {
    if (row.mnemonic.size() > 7 || row.suffix.size() > 7) return false;
    switch (row.operandKind) {
      case OPERAND_UNDEFINED:
        if (!row.mnemonic.empty() || !row.suffix.empty()) return false;
        break;
      case OPERAND_NONE:
        if (row.suffix.empty() ? row.mnemonic.size() != 3 : (row.suffix != "A" || row.mnemonic.size() != 4))
          return false;
        break;
      case OPERAND_BYTE:
      case OPERAND_WORD:
      case OPERAND_BRANCH:
        if (row.mnemonic.size() < 4 || row.mnemonic[3] != '\t') return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace decode_table_checks

static_assert(decodeTable.size() == 256);
static_assert(decode_table_checks::rowsInOpcodeOrder(), "decodeTable rows must be in opcode order");
static_assert(decode_table_checks::documentedOpcodes() == 151, "the NMOS 6502 has 151 documented opcodes");
static_assert(decode_table_checks::rowsWellFormed(), "malformed decodeTable row");

}  // namespace delovan
