// The opcode table: lookup through the letter index, and every one of the
// 151 rows checked against independent 6502 assemblers (xa65, ACME, 64tass).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/encode/opcode_table.h"
#include "tests/support/assemble.h"
#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace {

namespace fs = std::filesystem;
using karvelo::findOpcode;
using karvelo::opcodeTable;

std::array<int16_t, 27> builtIndex() {
  std::array<int16_t, 27> index{};
  karvelo::buildOpcodeIndex(index);
  return index;
}

TEST(OpcodeLookup, FindsEveryRowByItsNameInAnyCase) {
  const auto index = builtIndex();
  for (size_t i = 0; i < opcodeTable.size(); ++i) {
    SCOPED_TRACE(opcodeTable[i].name);
    std::string upper = opcodeTable[i].name;
    EXPECT_EQ(findOpcode(index, upper), int(i));
    std::string lower = upper;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(findOpcode(index, lower), int(i));
    EXPECT_EQ(lower, upper);  // the name is upper-cased in place
  }
}

TEST(OpcodeLookup, SuffixedRowsAreTheRowsOfTheLongerNames) {
  const auto index = builtIndex();
  int found = 0;
  for (size_t i = 0; i < opcodeTable.size(); ++i) {
    for (char suffix : {'A', 'Z'}) {
      std::string longer = std::string(opcodeTable[i].name) + suffix;
      int expected = findOpcode(index, longer);
      EXPECT_EQ(karvelo::suffixedRow(int(i), suffix), expected) << longer;
      found += expected >= 0;
    }
  }
  EXPECT_EQ(found, 4 + 37);  // ASL LSR ROL ROR with A, and every zero-page form
  EXPECT_EQ(karvelo::suffixedRow(-1, 'Z'), -1);
  EXPECT_EQ(karvelo::suffixedRow(0, 'X'), -1);
}

TEST(OpcodeLookup, RejectsNamesWithoutARow) {
  const auto index = builtIndex();
  for (const char* name : {"", "FOO", "ZZZ", "YES", "1AB", "#", "!", "LD", "LDAQ", "STAZZ", "TYAX",
                           "LDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}) {
    SCOPED_TRACE(name);
    std::string key = name;
    EXPECT_EQ(findOpcode(index, key), -1);
  }
}

// findInstruction finds a three-letter mnemonic with a known suffix through
// its mnemonic; every name must give the row the key gives, in any case,
// with the bytes next to the letters and with unknown suffixes.
TEST(OpcodeLookup, InstructionLookupAgreesWithTheKey) {
  const auto index = builtIndex();
  std::mt19937 random(6502);
  const std::string letters = "ABCDEIJLMNOPRSTVXYZabcdeijlmnoprstvxyz@[`{\x80\xC1\xE1#0";
  const std::string_view suffixes[] = {"", "#", "A", "IY", "IX", "X", "Y", "Z", "XZ", "IA", "a", "#A", "YZZ"};
  for (int step = 0; step < 100000; ++step) {
    std::string mnemonic;
    if (random() % 2) {
      mnemonic = std::string(opcodeTable[random() % opcodeTable.size()].name, 3);
      for (char& c : mnemonic) {
        if (random() % 2) c = char(std::tolower(static_cast<unsigned char>(c)));
      }
      if (random() % 4 == 0) mnemonic[random() % 3] = letters[random() % letters.size()];
    } else {
      for (size_t n = random() % 5; n > 0; --n) mnemonic += letters[random() % letters.size()];
    }
    if (!mnemonic.empty() && random() % 50 == 0) mnemonic[random() % mnemonic.size()] = '\0';
    const std::string_view suffix = suffixes[random() % std::size(suffixes)];
    karvelo::OpcodeKey key(mnemonic);
    key.add(suffix);
    ASSERT_EQ(karvelo::findInstruction(index, mnemonic, suffix), key.find(index)) << mnemonic << " " << suffix;
  }
}

TEST(OpcodeLookup, IndexGivesTheFirstRowOfEachLetter) {
  const auto index = builtIndex();
  EXPECT_EQ(index[0], 0);                              // ADC
  EXPECT_EQ(std::string(opcodeTable[size_t(index['B' - 'A'])].name), "BCC");
  EXPECT_EQ(std::string(opcodeTable[size_t(index['T' - 'A'])].name), "TAX");
  // Letters that begin no mnemonic take the next letter's entry.
  EXPECT_EQ(index['F' - 'A'], index['I' - 'A']);
  EXPECT_EQ(index['K' - 'A'], index['L' - 'A']);
  for (char c = 'U'; c <= 'Z'; ++c) EXPECT_EQ(index[size_t(c - 'A')], 150) << c;
  EXPECT_EQ(index[26], 150);
}

// ---------------------------------------------------------------------------
// Every row against independent assemblers.

struct ReferenceTool {
  const char* program;  // executable name
  // Command-line arguments before the source and output names are filled in.
  std::vector<std::string> (*arguments)(const std::string& source, const std::string& output);
};

const ReferenceTool referenceTools[] = {
    {"xa", [](const std::string& src, const std::string& out) { return std::vector<std::string>{"-o", out, src}; }},
    {"acme",
     [](const std::string& src, const std::string& out) { return std::vector<std::string>{"-f", "plain", "-o", out, src}; }},
    {"64tass",
     [](const std::string& src, const std::string& out) {
       return std::vector<std::string>{"-q", "--nostart", "-o", out, src};
     }},
};

// The executable's path through PATH, or empty.
std::string findTool(const std::string& program) {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream list(path);
    std::string dir;
    while (std::getline(list, dir, ':')) {
      if (!dir.empty()) dirs.push_back(dir);
    }
  }
  for (const std::string& dir : dirs) {
    fs::path candidate = fs::path(dir) / program;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

struct Instruction {
  std::string karvelo;    // the statement as karvelo is given it
  std::string reference;  // the same instruction in the common syntax of the tools
};

// The source form of a row. Zero-page operands are $12 and absolute ones
// $1234, so that no assembler can choose another form; branches go 18 bytes
// ahead of themselves, giving the offset $10 wherever they stand.
Instruction instructionFor(const karvelo::OpcodeEntry& row) {
  std::string name = row.name;
  std::string mnemonic = name.substr(0, 3);
  std::string suffix = name.substr(3);
  std::string operand;
  if (suffix.empty()) {
    operand = row.operandSize == 0 ? "" : row.operandSize == 3 ? "*+$12" : "$1234";
  } else if (suffix == "#") {
    operand = "#$12";
  } else if (suffix == "A") {
    return {mnemonic + " A", mnemonic};  // the tools write the accumulator form bare
  } else if (suffix == "IA") {
    operand = "($1234)";
  } else if (suffix == "IX") {
    operand = "($12,X)";
  } else if (suffix == "IY") {
    operand = "($12),Y";
  } else if (suffix == "X") {
    operand = "$1234,X";
  } else if (suffix == "XZ") {
    operand = "$12,X";
  } else if (suffix == "Y") {
    operand = "$1234,Y";
  } else if (suffix == "YZ") {
    operand = "$12,Y";
  } else if (suffix == "Z") {
    operand = "$12";
  } else {
    ADD_FAILURE() << "unknown mode suffix in row " << name;
  }
  std::string text = operand.empty() ? mnemonic : mnemonic + " " + operand;
  return {text, text};
}

class OpcodeTableAgainstReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const karvelo::OpcodeEntry& row : opcodeTable) {
      Instruction ins = instructionFor(row);
      testing_support::AssembleResult r = testing_support::assemble("\t" + ins.karvelo + "\n");
      instructions_.push_back(ins);
      karveloBytes_.push_back(r.object);
      karveloStatus_.push_back(r.status);
    }
  }

  // Assembles all 151 instructions with tool and compares its image with
  // karvelo's bytes, instruction by instruction.
  void compareWith(const ReferenceTool& tool) {
    NEED_TOOL(tool.program);
    std::string binary = findTool(tool.program);
    fs::path dir = testing_support::makeScratchDir();
    ASSERT_FALSE(dir.empty());
    std::string source = "\t* = $1000\n";
    for (const Instruction& ins : instructions_) source += "\t" + ins.reference + "\n";
    testing_support::writeFileBytes(dir / "all.s", source);
    testing_support::RunResult run = testing_support::runProgram(binary, tool.arguments("all.s", "all.bin"), dir, "");
    ASSERT_EQ(run.status, 0) << tool.program << " failed on the generated source:\n" << source << run.out;
    std::string reference = testing_support::readFileBytes(dir / "all.bin");
    fs::remove_all(dir);

    size_t offset = 0;
    for (size_t i = 0; i < opcodeTable.size(); ++i) {
      SCOPED_TRACE(std::string(opcodeTable[i].name) + ": " + instructions_[i].karvelo);
      EXPECT_EQ(karveloStatus_[i], 0);
      const std::string& mine = karveloBytes_[i];
      ASSERT_FALSE(mine.empty()) << "karvelo emitted nothing";
      std::string theirs = reference.substr(std::min(offset, reference.size()), mine.size());
      // After a difference in length every later instruction would differ too.
      ASSERT_EQ(testing_support::hexBytes(mine), testing_support::hexBytes(theirs)) << "compared with " << tool.program;
      offset += mine.size();
    }
    EXPECT_EQ(offset, reference.size()) << tool.program << " emitted more bytes than karvelo";
  }

  static inline std::vector<Instruction> instructions_;
  static inline std::vector<std::string> karveloBytes_;
  static inline std::vector<int> karveloStatus_;
};

TEST_F(OpcodeTableAgainstReference, Xa65) { compareWith(referenceTools[0]); }
TEST_F(OpcodeTableAgainstReference, Acme) { compareWith(referenceTools[1]); }
TEST_F(OpcodeTableAgainstReference, Tass64) { compareWith(referenceTools[2]); }

}  // namespace
