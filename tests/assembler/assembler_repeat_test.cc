// Repetition: REPEAT counts for the next statement, DO ... LOOP and
// DO ... UNTIL blocks read again from the file or replayed from a macro body,
// with a local scope of their own on every pass.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/assemble.h"

namespace {

using testing_support::stats;
using testing_support::errorBlock;
using testing_support::errors;
using testing_support::expectBytes;
using testing_support::ByteCase;
using testing_support::assemble;
using testing_support::hexBytes;

TEST(Repeat, CountsForTheNextStatementThatUsesThem) {
  const ByteCase cases[] = {
      {"an instruction, then one more", " REPEAT 4\n NOP\n NOP\n", "EA EA EA EA EA"},
      {"a data directive", " REPEAT 3\n DB 1,2\n", "01 02 01 02 01 02"},
      {"the label is defined once, before the first copy", " NOP\n REPEAT 3\nM NOP\n DW M\n",
       "EA EA EA EA 01 02"},
      {"the label of the REPEAT line", "L REPEAT 2\n NOP\n DW L\n", "EA EA 00 02"},
      {"zero: nothing, but the label is defined", " REPEAT 0\nZ NOP\n DW Z\n", "00 02"},
      {"a negative count", " REPEAT -1\n NOP\n DB 1\n", "01"},
      {"a count above 32767 is whole", " REPEAT 40000\n ORG *+1\n DW *\n", "40 9E"},
      {"so is 65535", " REPEAT 65535\n ORG *+1\n DW *\n DB */65536\n", "FF 01 01"},
      {"and one above 65535", " REPEAT 70000\n ORG *+1\n DW *\n DB */65536\n", "70 13 01"},
      {"a blank line uses it up", " REPEAT 3\n\n NOP\n", "EA"},
      {"a comment line uses it up", " REPEAT 3\n; just a comment\n NOP\n", "EA"},
      {"a label-only line uses it up", " REPEAT 3\nHERE\n NOP\n", "EA"},
      {"EQU leaves it pending", " REPEAT 3\nX EQU 1\n NOP\n", "EA EA EA"},
      {"= leaves it pending", " REPEAT 2\nX = 1\n DB X\n", "01 01"},
      {"IF and ENDIF leave it pending", " REPEAT 2\n IF 1\n DB 5\n ENDIF\n", "05 05"},
      {"a skipped line leaves it pending", " REPEAT 2\n IF 0\n NOP\n ENDIF\n DB 6\n", "06 06"},
      {"DO leaves it pending", " REPEAT 2\n DO\n DB 7\n LOOP\n", "07 07"},
      {"a MACRO line leaves it pending", " REPEAT 2\nM MACRO\n DB 1\n ENDM\n DB 8\n", "08 08"},
      {"a macro call is expanded that many times", "M MACRO\n DB @@1\n ENDM\n REPEAT 3\n M 2+1\n", "03 03 03"},
      {"inside a macro body", "M MACRO\n REPEAT @1\n NOP\n ENDM\n M 2\n M 1\n", "EA EA EA"},
      {"REPEAT repeats REPEAT", " REPEAT 2\n REPEAT 3\n NOP\n", "EA EA EA"},
  };
  for (const ByteCase& c : cases) expectBytes(c);
}

// Every pass of an INCLUDE opens the file again, the first one closing the
// file whose line holds the operand: the later passes still have its name.
TEST(Repeat, IncludeIsEnteredOnEveryPass) {
  auto result = assemble(" REPEAT 2\n INCLUDE inc.asm ; twice\n DB 9\n", {}, {{"inc.asm", " DB 1\n"}});
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_EQ("01 01 09", hexBytes(result.object));
}

TEST(Repeat, ForwardCountIsAnErrorAndLeavesTheCount) {
  // REPEAT itself uses a pending count: the faulty one runs twice.
  auto result = assemble(" REPEAT 2\n REPEAT LATER\n NOP\nLATER\n");
  const std::string block = errorBlock(" REPEAT LATER", "Forward reference in REPEAT", 2);
  EXPECT_EQ(block + block + errors(2) + stats(1), result.out);
  EXPECT_EQ("EA", hexBytes(result.object));
}

TEST(DoLoop, Passes) {
  const ByteCase cases[] = {
      {"DO 3 runs the block three times", " DO 3\n DB 1\n LOOP\n", "01 01 01"},
      {"DO without a count runs it once", " DO\n DB 1\n LOOP\n", "01"},
      {"DO 0 runs it once", " DO 0\n DB 1\n LOOP\n", "01"},
      {"a negative count runs it once", " DO -4\n DB 1\n LOOP\n", "01"},
      {"LOOP ignores its operand", " DO 2\n DB 1\n LOOP 9\n", "01 01"},
      {"UNTIL with a counter set by =", "I = 0\n DO\nI = I+1\n DB I\n UNTIL I=3\n", "01 02 03"},
      {"UNTIL true at once", " DO\n DB 1\n UNTIL 1\n", "01"},
      {"nested loops", " DO 2\nJ = 0\n DO 3\nJ = J+1\n DB J\n LOOP\n DB 0\n LOOP\n",
       "01 02 03 00 01 02 03 00"},
      {"UNTIL closes the innermost DO", " DO 2\n DB 9\nK = 0\n DO 5\nK = K+1\n DB K\n UNTIL K=2\n LOOP\n",
       "09 01 02 09 01 02"},
      {"conditionals act anew on each pass",
       "I = 0\n DO 4\nI = I+1\n IF I&1\n DB I\n ELSE\n DB $10+I\n ENDIF\n LOOP\n", "01 12 03 14"},
      {"a local label is new on every pass", " DO 2\n!x DB 1\n DW !x\n LOOP\n", "01 00 02 01 03 02"},
      {"a local forward reference is patched at LOOP", " DO 2\n BNE !skip\n NOP\n!skip NOP\n LOOP\n",
       "D0 01 EA EA D0 01 EA EA"},
      {"a local forward reference is patched at UNTIL", "N = 0\n DO\nN = N+1\n JMP !on\n!on UNTIL N=2\n",
       "4C 03 02 4C 06 02"},
      {"the enclosing local scope comes back after the block",
       "!out NOP\n DO 2\n NOP\n LOOP\n JMP !out\n", "EA EA EA 4C 00 02"},
      {"a macro call inside the block", "M MACRO\n DB @@1\n ENDM\nI = 0\n DO 3\nI = I+1\n M I*2\n LOOP\n",
       "02 04 06"},
      {"a block inside a macro body",
       "FILL MACRO\n DO @1\n DB @2\n LOOP\n DB 0\n ENDM\n FILL 3,7\n FILL 2,8\n", "07 07 07 00 08 08 00"},
      {"UNTIL inside a macro body",
       "CNT MACRO\nC = 0\n DO\nC = C+1\n DB C\n UNTIL C=@1\n ENDM\n CNT 2\n CNT 3\n", "01 02 01 02 03"},
      {"a block in a macro body around a nested call",
       "ONE MACRO\n DB @1\n ENDM\nTWO MACRO\nV = @1\n DO 2\n ONE V\nV = V+1\n LOOP\n ENDM\n TWO 5\n",
       "05 06"},
      {"a block in an include file", " DB 1\n INCLUDE part.asm\n DB 4\n", "01 02 03 02 03 04"},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = assemble(c.source, {}, {{"part.asm", " DO 2\n DB 2\n DB 3\n LOOP\n"}});
    EXPECT_EQ(0, result.status) << result.out;
    EXPECT_EQ(c.bytes, hexBytes(result.object));
  }
}

TEST(DoLoop, LineNumbersAfterGoingBack) {
  // The error on the second pass shows the line inside the block; the one
  // after the block shows its own line.
  auto result = assemble("I = 0\n DO 2\nI = I+1\n DB I*200\n LOOP\n DB 300\n");
  EXPECT_EQ(errorBlock(" DB I*200", "Argument is the wrong size", 4, 513) + "*** (400) for DB\n" +
                errorBlock(" DB 300", "Argument is the wrong size", 6, 513) + "*** (300) for DB\n" + errors(2) +
                stats(1),
            result.out);
}

// A block read again from the text the reader holds gives what the block
// written out pass by pass gives: with CR LF line ends, a body longer than
// the reader's buffer, a nested block, an include file in the body and a
// block that starts just before the buffer ends.
TEST(DoLoop, PassesReadAgainGiveWhatTheBlockWrittenOutGives) {
  const std::string pad = "; " + std::string(65480, 'p') + "\r\n";
  const std::string comment = "; " + std::string(200, 'c') + "\r\n";
  std::string longBody;
  for (int i = 0; i < 400; ++i) longBody += comment + " DB I+" + std::to_string(i % 7) + "\r\n";
  const std::string body = "I = I+1\r\n DO 2\r\n DB I\r\n INCLUDE part.asm\r\n LOOP\r\n";
  const std::map<std::string, std::string> part = {{"part.asm", " DB $AA\r\n"}};
  for (const std::string& block : {body, longBody + body}) {
    SCOPED_TRACE(block.size());
    std::string written = pad + "I = 0\r\n";
    for (int pass = 0; pass < 3; ++pass) written += block;
    const auto once = assemble(written, {}, part);
    const auto looped = assemble(pad + "I = 0\r\n DO 3\r\n" + block + " LOOP\r\n", {}, part);
    EXPECT_EQ(0, looped.status) << looped.out;
    EXPECT_EQ(hexBytes(once.object), hexBytes(looped.object));
  }
}

// The passes of a block that includes a file are read again from memory:
// the including file, closed and opened again around each include file, is
// only ever moved on to the end of the text read from it before.
TEST(DoLoop, BlockWithAnIncludeFileIsReadAgainFromMemory) {
  testing_support::FakePlatform fake;
  const std::string source = " DO 3\r\n DB 1\r\n INCLUDE part.asm\r\n DB 2\r\n LOOP\r\n DB 3\r\n";
  fake.files.files["prog.asm"] = source;
  fake.files.files["part.asm"] = " DB $AA\r\n";
  auto result = testing_support::runKarvelo(fake, {"prog.asm"});
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_EQ("01 AA 02 01 AA 02 01 AA 02 03", hexBytes(result.files["prog.OBJ"]));
  EXPECT_EQ(std::vector<int64_t>(3, int64_t(source.size())), fake.files.seeks);
}

TEST(DoLoop, GlobalLabelInsideTheBlockIsRedefinedOnTheSecondPass) {
  auto result = assemble(" DO 2\nG NOP\n LOOP\n");
  EXPECT_EQ(errorBlock("G NOP", "Redefined label", 2, 513) + errors(1) + stats(2), result.out);
}

TEST(DoLoop, LocalReferenceThatThePassNeverDefinesIsReportedAtLoop) {
  auto result = assemble(" DO 2\n JMP !gone\n LOOP\n");
  const std::string notFound = "\n*** !gone\n*** Label not found\n*** In line 2 of file prog.ASM at location ";
  EXPECT_EQ(notFound + "512\n" + notFound + "515\n" + errors(2) + stats(6), result.out);
}

TEST(DoLoop, Errors) {
  struct Case {
    const char* source;
    std::string out;
  };
  const Case cases[] = {
      {" LOOP\n", errorBlock(" LOOP", "LOOP without DO", 1) + errors(1) + stats(0)},
      {" UNTIL 1\n", errorBlock(" UNTIL 1", "LOOP without DO", 1) + errors(1) + stats(0)},
      {" DO 2\n DB 1\n", errorBlock(" EOF", "DO..LOOP/UNTIL not completed", 3, 513) + errors(1) + stats(1)},
      // A forward count runs the block once; a forward condition closes it.
      {" DO LATER\n DB 1\n LOOP\nLATER\n",
       errorBlock(" DO LATER", "Forward reference in DO..LOOP", 1) + errors(1) + stats(1)},
      {" DO\n DB 1\n UNTIL LATER\nLATER\n",
       errorBlock(" UNTIL LATER", "Forward reference in DO..LOOP", 3, 513) + errors(1) + stats(1)},
      // The count is read in the block's own, still empty, local scope.
      {"!n EQU 2\n DO !n\n DB 1\n LOOP\n",
       errorBlock(" DO !n", "Forward reference in DO..LOOP", 2) + errors(1) + stats(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(c.out, assemble(c.source).out);
  }
}

// A program built from macros with loops inside and loops around macro
// calls. The expected bytes are those 64tass produces for the same program
// written out without macros or loops.
TEST(Program, MacrosInsideLoopsAndLoopsInsideMacros) {
  const char* source = R"(; Screen set-up for a small game
SCREEN  EQU $0400
COLOURS EQU $D800
POKE    MACRO           ; POKE address,value
        LDA #@2
        STA @1
        ENDM
FILL    MACRO           ; FILL base,value: four pages
I       = 0
        LDA #@2
        LDX #0
!next
        DO 4
        STA @1+I*256,X
I       = I+1
        LOOP
        INX
        BNE !next
        ENDM
ADDW    MACRO           ; ADDW address,constant
        CLC
        LDA @1
        ADC #<(@2)
        STA @1
        LDA @1+1
        ADC #>(@2)
        STA @1+1
        ENDM
WAIT    MACRO           ; WAIT count: a delay loop per count
        DO @1
        LDY #@@0*10
!w      DEY
        BNE !w
        LOOP
        ENDM

START   POKE $D020,0
        POKE $D021,6
        FILL SCREEN,32
        FILL COLOURS,14
N       = 0
        DO
        POKE $07F8+N,$80+N
N       = N+1
        UNTIL N=8
        REPEAT 2
        ADDW PTR,$0140
        WAIT 2
        DO 2
        LDX #3
!d      DEX
        BEQ !out
        JMP !d
!out    NOP
        LOOP
        RTS
PTR     DW SCREEN
SQUARES
J       = 0
        DO 8
        DB J*J
J       = J+1
        LOOP
)";
  // 64tass -b, from the same program without macros and loops.
  const char* expected =
      "A9 00 8D 20 D0 A9 06 8D 21 D0 A9 20 A2 00 9D 00 04 9D 00 05 9D 00 06 9D 00 07 E8 D0 F1 A9 0E A2 00 9D 00 D8 9D "
      "00 D9 9D 00 DA 9D 00 DB E8 D0 F1 A9 80 8D F8 07 A9 81 8D F9 07 A9 82 8D FA 07 A9 83 8D FB 07 A9 84 8D FC 07 A9 "
      "85 8D FD 07 A9 86 8D FE 07 A9 87 8D FF 07 18 AD 97 02 69 40 8D 97 02 AD 98 02 69 01 8D 98 02 18 AD 97 02 69 40 "
      "8D 97 02 AD 98 02 69 01 8D 98 02 A0 0A 88 D0 FD A0 0A 88 D0 FD A2 03 CA F0 03 4C 86 02 EA A2 03 CA F0 03 4C 8F "
      "02 EA 60 00 04 00 01 04 09 10 19 24 31";
  auto result = assemble(source);
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_EQ(expected, hexBytes(result.object));
}

}  // namespace
