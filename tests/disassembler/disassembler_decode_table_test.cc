// The decoding table against an independent disassembler: cc65's da65 decodes
// a file holding every byte value as an opcode, and each of its lines must
// agree with the table's row for that byte in mnemonic, addressing mode and
// length. The assembler's opcode table must agree with it too, so that what
// karvelo assembles is what delovan lists.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "assembler/encode/opcode_table.h"
#include "disassembler/decode_table.h"
#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace {

namespace fs = std::filesystem;
using delovan::DecodeEntry;
using delovan::decodeTable;

// da65 from the PATH; empty when it is not installed.
std::string findDa65() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    fs::path candidate = fs::path(dir.empty() ? "." : dir) / "da65";
    if (fs::exists(candidate)) return candidate.string();
  }
  return {};
}

// How one opcode decodes, in the common terms of both disassemblers.
struct Decoding {
  std::string mnemonic;  // lower case; ".byte" for a byte that is no instruction
  std::string mode;
  int length = 0;
};

bool operator==(const Decoding& a, const Decoding& b) {
  return a.mnemonic == b.mnemonic && a.mode == b.mode && a.length == b.length;
}

std::ostream& operator<<(std::ostream& out, const Decoding& d) {
  return out << d.mnemonic << " " << d.mode << " (" << d.length << " bytes)";
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The table row as mnemonic, mode and length.
Decoding fromTable(const DecodeEntry& row) {
  if (row.operandKind == delovan::OPERAND_UNDEFINED) return {".byte", "data", 1};
  Decoding d;
  for (char c : row.mnemonic.substr(0, 3)) d.mnemonic += char(std::tolower(static_cast<unsigned char>(c)));
  d.length = delovan::instructionLength(row.operandKind);
  const std::string opening(row.mnemonic.substr(3));
  const std::string suffix(row.suffix);
  switch (row.operandKind) {
    case delovan::OPERAND_NONE:
      d.mode = suffix == "A" ? "accumulator" : suffix.empty() ? "implied" : "?";
      break;
    case delovan::OPERAND_BYTE:
      if (opening == "\t#" && suffix.empty())
        d.mode = "immediate";
      else if (opening == "\t(" && suffix == ",X)")
        d.mode = "(zp,x)";
      else if (opening == "\t(" && suffix == "),Y")
        d.mode = "(zp),y";
      else if (opening == "\t" && suffix.empty())
        d.mode = "zp";
      else if (opening == "\t" && suffix == ",X")
        d.mode = "zp,x";
      else if (opening == "\t" && suffix == ",Y")
        d.mode = "zp,y";
      else
        d.mode = "?";
      break;
    case delovan::OPERAND_WORD:
      if (opening == "\t(" && suffix == ")")
        d.mode = "(abs)";
      else if (opening == "\t" && suffix.empty())
        d.mode = "abs";
      else if (opening == "\t" && suffix == ",X")
        d.mode = "abs,x";
      else if (opening == "\t" && suffix == ",Y")
        d.mode = "abs,y";
      else
        d.mode = "?";
      break;
    case delovan::OPERAND_BRANCH:
      d.mode = opening == "\t" && suffix.empty() ? "relative" : "?";
      break;
    default:
      d.mode = "?";
  }
  return d;
}

// One da65 line as mnemonic, mode and length. Every operand byte in the test
// file is $34 (and $12 as the high byte), so a zero-page operand reads "$34";
// absolute operands are outside the file and become labels like L1234, and a
// branch operand is a label of its target.
Decoding fromDa65(const std::string& mnemonic, const std::string& operand, int length) {
  Decoding d{mnemonic, "?", length};
  if (mnemonic == ".byte") {
    d.mode = "data";
  } else if (operand.empty()) {
    d.mode = "implied";
  } else if (operand == "a") {
    d.mode = "accumulator";
  } else if (operand[0] == '#') {
    d.mode = "immediate";
  } else if (operand[0] == '(') {
    d.mode = endsWith(operand, ",x)") ? "(zp,x)" : endsWith(operand, "),y") ? "(zp),y" : "(abs)";
  } else if (length == 2) {
    d.mode = operand == "$34" ? "zp" : operand == "$34,x" ? "zp,x" : operand == "$34,y" ? "zp,y" : "relative";
  } else if (length == 3) {
    d.mode = endsWith(operand, ",x") ? "abs,x" : endsWith(operand, ",y") ? "abs,y" : "abs";
  }
  return d;
}

// Splits a da65 line such as
//   "        lda     L1234,x      ; 80B7 3D 34 12    =4."
// (with an optional "label:" in the first column) into the address, the
// mnemonic, the operand and the number of bytes; false for lines without the
// address comment.
bool parseDa65Line(const std::string& line, int& address, std::string& mnemonic, std::string& operand, int& length) {
  // The code part has no ";", while the character column at the end may.
  size_t semicolon = line.find("; ");
  if (semicolon == std::string::npos || semicolon == 0) return false;
  std::istringstream comment(line.substr(semicolon + 2));
  std::string word;
  if (!(comment >> word) || word.size() != 4 || word.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return false;
  address = std::stoi(word, nullptr, 16);
  // The bytes: two hex digits each, one blank apart, up to the wide gap
  // before the characters.
  size_t at = semicolon + 2 + 5;
  length = 0;
  while (at + 2 <= line.size() && std::isxdigit(static_cast<unsigned char>(line[at])) &&
         std::isxdigit(static_cast<unsigned char>(line[at + 1])) && (at + 2 == line.size() || line[at + 2] == ' ')) {
    ++length;
    at += 3;
    if (at < line.size() && line[at] == ' ') break;
  }
  std::string code = line.substr(0, semicolon);
  if (!std::isspace(static_cast<unsigned char>(code[0]))) {
    size_t colon = code.find(':');
    if (colon == std::string::npos) return false;
    code = code.substr(colon + 1);
  }
  std::istringstream fields(code);
  if (!(fields >> mnemonic)) return false;
  std::getline(fields, operand);
  size_t first = operand.find_first_not_of(" \t");
  size_t last = operand.find_last_not_of(" \t");
  operand = first == std::string::npos ? "" : operand.substr(first, last - first + 1);
  return length > 0;
}

TEST(DecodeTable, AgreesWithDa65ForEveryByte) {
  NEED_TOOL("da65");
  std::string da65 = findDa65();

  // Each byte value b at $8000 + 3b, followed by $34 $12. Both filler bytes
  // are not opcodes of the 6502, so whatever b decodes to, the next record
  // starts a fresh instruction.
  constexpr int BASE = 0x8000;
  std::string image;
  for (int b = 0; b < 256; ++b) image += {char(b), char(0x34), char(0x12)};
  fs::path scratch = testing_support::makeScratchDir();
  ASSERT_FALSE(scratch.empty());
  testing_support::writeFileBytes(scratch / "all.bin", image);
  testing_support::RunResult run = testing_support::runProgram(
      da65, {"--cpu", "6502", "--start-addr", std::to_string(BASE), "--comments", "4", "all.bin"}, scratch, "");
  fs::remove_all(scratch);
  ASSERT_EQ(0, run.status) << run.out;

  std::map<int, Decoding> byAddress;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    int address = 0, length = 0;
    std::string mnemonic, operand;
    if (parseDa65Line(line, address, mnemonic, operand, length)) {
      byAddress[address] = fromDa65(mnemonic, operand, length);
    }
  }

  int instructions = 0;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << b);
    auto found = byAddress.find(BASE + 3 * b);
    ASSERT_NE(found, byAddress.end()) << "da65 has no line at this opcode";
    EXPECT_EQ(found->second, fromTable(decodeTable[size_t(b)]));
    if (found->second.mnemonic != ".byte") ++instructions;
  }
  EXPECT_EQ(151, instructions);
}

TEST(DecodeTable, AgreesWithTheAssemblersOpcodeTable) {
  const std::map<std::string, std::string> modes = {
      {"#", "immediate"}, {"A", "accumulator"}, {"IA", "(abs)"}, {"IX", "(zp,x)"}, {"IY", "(zp),y"},
      {"X", "abs,x"},     {"XZ", "zp,x"},       {"Y", "abs,y"},  {"YZ", "zp,y"},   {"Z", "zp"}};
  std::map<int, std::string> seen;
  for (const karvelo::OpcodeEntry& entry : karvelo::opcodeTable) {
    std::string name = entry.name;
    SCOPED_TRACE(name);
    ASSERT_GE(name.size(), 3u);
    ASSERT_TRUE(entry.opcode >= 0 && entry.opcode < 256);
    EXPECT_TRUE(seen.emplace(entry.opcode, name).second) << "opcode also used by " << seen[entry.opcode];
    Decoding expected;
    for (char c : name.substr(0, 3)) expected.mnemonic += char(std::tolower(static_cast<unsigned char>(c)));
    std::string suffix = name.substr(3);
    if (suffix.empty()) {
      expected.mode = entry.operandSize == 0 ? "implied" : entry.operandSize == 3 ? "relative" : "abs";
    } else {
      auto mode = modes.find(suffix);
      expected.mode = mode == modes.end() ? "unknown suffix " + suffix : mode->second;
    }
    expected.length = entry.operandSize == 3 ? 2 : entry.operandSize + 1;
    EXPECT_EQ(expected, fromTable(decodeTable[size_t(entry.opcode)]));
  }
}

}  // namespace
