// Instruction encoding: addressing-mode syntax, the zero-page rule, LONG,
// forward references and the error reports with their detail lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "assembler/core/assembler_state.h"
#include "assembler/encode/encoder.h"
#include "assembler/encode/opcode_table.h"
#include "assembler/output/output_buffer.h"
#include "tests/support/assemble.h"
#include "tests/support/fake_platform.h"

namespace {

using testing_support::assemble;
using testing_support::hexBytes;

// The reports of a run in a compact form: for every error block its message,
// followed by ": " and its detail line when one was printed; "|" between
// blocks. "Label not found" blocks show as "Label not found <text>".
std::string reports(const std::string& out) {
  std::vector<std::string> lines;
  std::stringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  std::string result;
  for (size_t i = 0; i + 3 < lines.size(); ++i) {
    if (!lines[i].empty() || lines[i + 1].rfind("*** ", 0) != 0) continue;
    std::string entry;
    size_t next;
    if (lines[i + 2] == "*** Label not found") {
      entry = "Label not found " + lines[i + 1].substr(4);
      next = i + 4;
    } else if (lines[i + 3].rfind("*** In line ", 0) == 0) {
      entry = lines[i + 2].substr(4);
      if (!entry.empty() && entry.back() == ' ') entry.pop_back();
      next = i + 4;
      if (next < lines.size() && lines[next].rfind("*** ", 0) == 0) entry += ": " + lines[next].substr(4);
    } else {
      continue;
    }
    if (!result.empty()) result += "|";
    result += entry;
    i = next - 1;
  }
  return result;
}

struct Case {
  const char* source;
  const char* bytes;    // object file as hex
  const char* reports;  // reports() of the output; "" for none
};

void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    testing_support::AssembleResult r = assemble(c.source);
    EXPECT_EQ(hexBytes(r.object), c.bytes);
    EXPECT_EQ(reports(r.out), c.reports) << r.out;
    EXPECT_EQ(r.status, std::string(c.reports).empty() ? 0 : 1) << r.out;
  }
}

TEST(EncodeModes, OperandSyntaxAndZeroPageRule) {
  checkCases({
      {"\tLDA #$10\n", "A9 10", ""},
      {"\tLDA $10\n", "A5 10", ""},
      {"\tLDA $0010\n", "A5 10", ""},  // the value decides, not the way it is written
      {"\tLDA $1234\n", "AD 34 12", ""},
      {"\tLDA -1\n", "A5 FF", ""},
      {"\tLDA #-1\n", "A9 FF", ""},
      {"\tLDA $12345\n", "AD 45 23", ""},
      {"\tASL\n", "0A", ""},
      {"\tASL A\n", "0A", ""},
      {"\tasl a\n", "0A", ""},
      {"\tASL $10\n", "06 10", ""},
      {"\tLDA ($10),Y\n", "B1 10", ""},
      {"\tLDA ($10,X)\n", "A1 10", ""},
      {"\tlda ($10,x)\n", "A1 10", ""},
      {"\tLDA ($10),X\n", "B5 10", ""},  // ($10) indexed by X
      {"\tLDA ($1234)\n", "AD 34 12", ""},  // parentheses are only grouping here
      {"\tJMP ($1234)\n", "6C 34 12", ""},
      {"\tjmp ($1234)\n", "6C 34 12", ""},
      {"\tJMP ($10)\n", "6C 10 00", ""},  // indirect has no zero-page form
      {"\tJMP $10\n", "4C 10 00", ""},
      {"\tSTX $10,Y\n", "96 10", ""},
      {"\tLDX $10,Y\n", "B6 10", ""},
      {"\tLDX $1234,Y\n", "BE 34 12", ""},
      {"\tLDY $10,X\n", "B4 10", ""},
      {"\tLDA $10,Y\n", "B9 10 00", ""},  // no zero-page ,Y form for LDA
      {"\tlda $10,x\n", "B5 10", ""},
      {"\tLDA #1,X\n", "A9 01", ""},  // the immediate expression is "1,X"
      {"\tBNE *\n", "D0 FE", ""},
      {"\tBNE *-126\n", "D0 80", ""},
      {"\tBNE *+129\n", "D0 7F", ""},
      {"\tBRK\n", "00", ""},
      {"\tNOP\n\tRTS\n", "EA 60", ""},
  });
}

TEST(EncodeModes, ErrorsAndTheirDetailLines) {
  checkCases({
      {"\tLDA #256\n", "A9 00", "Argument is the wrong size: (256) for LDA#"},
      {"\tLDA A\n", "", "Operand is not a command: (LDAA)"},
      {"\tLDA ($1234),Y\n", "B1 34", "Argument is the wrong size: (4660) for LDAIY"},
      {"\tJMP ($10,X)\n", "", "Operand is not a command: (JMPIX)"},
      {"\tSTX $1234,Y\n", "96 34", "Argument is the wrong size: (4660) for STXYZ"},
      {"\tSTX $10,X\n", "", "Operand is not a command: (STXX)"},
      {"\tBNE *+130\n", "D0 80", "Branch is too long: (128)"},
      {"\tBNE *-127\n", "D0 7F", "Branch is too long: (-129)"},
      {"\tRTS 5\n", "60", "Argument is the wrong size: (5) for RTS"},
      {"\tLDA #\n", "A9 FD", "Argument is the wrong size: (99999997) for LDA#"},
      {"\tLDA\n", "AD FD E0", "Argument is the wrong size: (99999997) for LDA"},
      {"\tBNE\n", "D0 FE", "Argument is the wrong size: (99999997) for BNE"},
      {"\tXYZ $10\n", "", "Operand is not a command: (XYZ)"},
      {"\tlda1 #1\n", "", "Operand is not a command: (LDA1#)"},
      {"\tLDAXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX $10\n", "",
       "Operand is not a command: (LDAXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX)"},
  });
}

TEST(EncodeModes, AnUnknownInstructionEmitsNothingAndKeepsTheLocation) {
  testing_support::AssembleResult r = assemble("\tFOO\nHERE\tJMP HERE\n");
  EXPECT_EQ(hexBytes(r.object), "4C 00 02");
  EXPECT_EQ(reports(r.out), "Operand is not a command: (FOO)");
}

TEST(EncodeModes, ErrorBlockAndDetailLineExactly) {
  testing_support::AssembleResult r = assemble("\tNOP\n\tLDA #256\n");
  EXPECT_EQ(r.out,
            "\n*** \tLDA #256\n"
            "*** Argument is the wrong size \n"
            "*** In line 2 of file prog.ASM at location 513\n"
            "*** (256) for LDA#\n"
            "1 ERROR WAS REPORTED\n"
            "Output:3 bytes   Exec:512   Memory:#\n");
  EXPECT_EQ(r.status, 1);
}

TEST(EncodeLong, LongForcesTheAbsoluteFormOfTheNextInstructionOnly) {
  checkCases({
      {"\tLONG\n\tLDA $10\n\tLDA $10\n", "AD 10 00 A5 10", ""},
      {"\tLONG\n\tLDA $10,X\n", "BD 10 00", ""},
      {"\tLONG\n\tLDX $10,Y\n", "BE 10 00", ""},
      // A mode without an absolute form keeps its only form.
      {"\tLONG\n\tLDA #$10\n\tLDA ($10),Y\n", "A9 10 B1 10", ""},
      // STX zp,Y has no absolute row: LONG cannot choose one.
      {"\tLONG\n\tSTX $10,Y\n", "96 10", ""},
      // Directives between LONG and the instruction leave it in force.
      {"\tLONG\nX\tEQU 5\n\tLDA X\n", "AD 05 00", ""},
  });
}

TEST(EncodeForward, ForwardOperandsTakeTheirLongFormAndArePatched) {
  checkCases({
      {"\tJSR LATER\nLATER\tNOP\n", "20 03 02 EA", ""},
      {"\tLDA LATER\n\tNOP\nLATER\tEQU $10\n", "AD 10 00 EA", ""},  // three bytes, value below 256
      {"\tLDA #<LATER\nLATER\tNOP\n", "A9 02 EA", ""},
      {"\tLDA #LATER\nLATER\tEQU 300\n", "A9 2C", ""},  // no range check when patched
      {"\tLDA (PTR),Y\n\tLDA (PTR,X)\nPTR\tEQU $FB\n", "B1 FB A1 FB", ""},
      {"\tLDA LATER,X\nLATER\tEQU $10\n", "BD 10 00", ""},
      {"\tJMP (VECTOR)\nVECTOR\tEQU $FFFC\n", "6C FC FF", ""},
      {"\tBNE LATER\n\tNOP\nLATER\tNOP\n", "D0 01 EA EA", ""},
      {"\tBEQ !skip\n\tNOP\n!skip\tNOP\nGLOBAL\tRTS\n", "F0 01 EA EA 60", ""},
      {"\tLDA !here\n!here\tNOP\nG\tNOP\n", "AD 03 02 EA EA", ""},
      // An implied instruction with a forward operand: no detail line, no record.
      {"\tRTS LATER\nLATER\tNOP\n", "60 EA", "Argument is the wrong size"},
      {"\tLDA MISSING\n", "AD 00 00", "Label not found MISSING"},
  });
}

TEST(EncodeForward, ForwardBranchOutOfRangeAtFixUp) {
  std::string source = "\tBNE !far\n";
  for (int i = 0; i < 130; ++i) source += "\tNOP\n";
  source += "!far\tNOP\nG\tNOP\n";
  testing_support::AssembleResult r = assemble(source);
  EXPECT_EQ(reports(r.out), "Branch is too long: (130)");
  EXPECT_EQ(hexBytes(r.object.substr(0, 2)), "D0 00");
  EXPECT_EQ(r.object.size(), 134u);
}

// ---------------------------------------------------------------------------
// emitInstruction directly, on a bare run state.

class EmitInstruction : public ::testing::Test {
 protected:
  EmitInstruction() : a(out, fake.platform()) {
    karvelo::buildOpcodeIndex(a.state.opcodeIndex);
    karvelo::createOutputBuffer(a);
  }
  int row(std::string name) { return karvelo::findOpcode(a.state.opcodeIndex, name); }
  std::string emitted() const {
    return hexBytes(std::string(a.state.outputBuffer.begin(), a.state.outputBuffer.begin() + a.state.fillIndex));
  }

  testing_support::FakePlatform fake;
  testing_support::StringOutput out;
  karvelo::Assembler a;
};

TEST_F(EmitInstruction, BranchOffsetCountsFromTheFollowingInstruction) {
  a.state.locationCounter = 0x1000;
  karvelo::emitInstruction(a, row("BCC"), 0x1000 + 2 + 127);
  karvelo::emitInstruction(a, row("BCS"), 0x1002);  // branch to itself
  EXPECT_EQ(emitted(), "90 7F B0 FE");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(a.state.locationCounter, 0x1004);
}

TEST_F(EmitInstruction, BranchOffsetWrapsOn32Bits) {
  a.state.locationCounter = INT32_MAX - 1;
  karvelo::emitInstruction(a, row("BEQ"), INT32_MIN);  // two bytes ahead, across the wrap
  EXPECT_EQ(emitted(), "F0 00");
  EXPECT_EQ(a.state.errorCount, 0);
  EXPECT_EQ(a.state.locationCounter, INT32_MIN);
}

TEST_F(EmitInstruction, WordOperandDropsBitsAboveFifteen) {
  karvelo::emitInstruction(a, row("JMP"), -2);
  karvelo::emitInstruction(a, row("LDAZ"), -128);
  EXPECT_EQ(emitted(), "4C FE FF A5 80");
  EXPECT_EQ(a.state.errorCount, 0);
}

}  // namespace
