// Equates, ORG in both output modes, the RS counter, RADIX, EXEC, FREE,
// NOFORWARD, LONG and the directives accepted with a warning only.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/assemble.h"

namespace {

using testing_support::stats;
using testing_support::errorBlock;
using testing_support::warningBlock;
using testing_support::assemble;
using testing_support::FakePlatform;
using testing_support::hexBytes;
using testing_support::runKarvelo;

// A source, the bytes it assembles to, and the messages before the counts
// (empty for a clean run).
struct Case {
  const char* source;
  const char* bytes;
  std::string messages;
  // A row for a clean run stops after three values and gets an empty counts text. A row that
  // expects messages must name its counts line as well, because both are joined into one expected
  // string.
  const char* counts = "";
};

// Assembles each row from begin up to, but not including, end, with the same options. Rows do not
// share labels: several tables define X in row after row without a "Redefined label" message.
void expectCases(const Case* begin, const Case* end, const std::vector<std::string>& options = {}) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->source);
    auto result = assemble(c->source, options);
    EXPECT_EQ(c->bytes, hexBytes(result.object));
    // The size in the expected statistics line is taken from the bytes really produced, so this
    // checks that the reported size fits the object. A wrong number of bytes fails in the
    // comparison above instead.
    EXPECT_EQ(c->messages + c->counts + stats(result.object.size()), result.out);
  }
}

TEST(Equate, DefinesAndSetsLabels) {
  // EQU fixes a value and a second EQU is refused, so X stays 5. With = the last value counts, and
  // X+1 may refer to the old one: 1 becomes 2. A label refused on a DB line does not stop the DB:
  // its 00 is still stored and DW X still gives 1.
  const Case cases[] = {
      {"X EQU 5\n DW X\n", "05 00", ""},
      {"X EQU 5\nX EQU 6\n DW X\n", "05 00", errorBlock("X EQU 6", "Redefined label", 2), "1 ERROR WAS REPORTED\n"},
      {"X = 5\nX = 6\n DW X\n", "06 00", ""},
      {"X defl 1\nX = X+1\n DW X\n", "02 00", ""},
      {"X = 1\nX DB 0\n DW X\n", "00 01 00", errorBlock("X DB 0", "Redefined label", 2), "1 ERROR WAS REPORTED\n"},
      {"X .equ 2\nY equate X*3\n DB X,Y\n", "02 06", ""},
      {" EQU 5\n = 6\n", "", ""},  // no label: nothing defined, nothing reported
      {"!T EQU 3\n DB !T\n", "03", ""},
      // A global label ends the local scope of !T.
      {"!T EQU 3\nG EQU 1\n DB !T\n", "00",
       "\n*** !T\n*** Label not found\n*** In line 3 of file prog.ASM at location 512\n", "1 ERROR WAS REPORTED\n"},
      {"!T = 3\n!T = 4\n DB !T\n", "04", ""},
  };
  expectCases(std::begin(cases), std::end(cases));
}

// An equate takes its value on the spot and is not patched later. LATER is 7 one line further
// down, yet Y and Z keep 99999998, and each line is reported by itself.
TEST(Equate, ForwardReferenceLeavesTheMarkerAsValue) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "Y EQU LATER\nZ = LATER\nLATER EQU 7\n";
  // The full run with a fake file system is needed here because the equates store no bytes; their
  // values can only be read from the symbol file.
  auto result = runKarvelo(fake, {"prog", "prog", "prog"});
  EXPECT_EQ(errorBlock("Y EQU LATER", "Forward reference in EQUATE", 1) +
                errorBlock("Z = LATER", "Forward reference in EQUATE", 2) + "2 ERRORS WERE REPORTED\n" + stats(0),
            result.out);
  const std::string& symbols = result.files["prog.SYM"];
  // The value column is five places wide and padded on the left, as the line for LATER shows; the
  // eight digits of the marker simply run past it.
  EXPECT_NE(std::string::npos, symbols.find("Y\tequ\t99999998\r\n")) << symbols;
  EXPECT_NE(std::string::npos, symbols.find("Z\tequ\t99999998\r\n")) << symbols;
  EXPECT_NE(std::string::npos, symbols.find("LATER\tequ\t    7\r\n")) << symbols;
}

TEST(Org, PlainModeKeepsTheBytesBackToBack) {
  // Without -c an ORG changes only the location that labels and * see. Of several operands the
  // second becomes the location and a third is ignored: $1000,$2000,$3000 gives $2000. A forward
  // reference falls back to $0200 unless a second operand supplies the location. The low memory
  // warning already prints 256, the new location, so the ORG takes effect.
  const Case cases[] = {
      {" DB 1,2,3\n ORG $1000\n DB 4,5\n", "01 02 03 04 05", ""},
      {" ORG $1000\n DW *\n", "00 10", ""},
      {"L .org $1000\n DW L,*\n", "00 02 02 10", ""},  // the label gets the location before ORG
      {" ORG $1000\n ORG\n DW *\n", "00 02", ""},       // an empty operand means $0200
      {" ORG $C000,$0400\n DW *\n", "00 04", ""},
      {" ORG $1000,$2000,$3000\n DW *\n", "00 20", ""},
      {" ORG LATER\nLATER DW *\n", "00 02", errorBlock(" ORG LATER", "Forward reference in ORG", 1),
       "1 ERROR WAS REPORTED\n"},
      {" ORG LATER,$3000\nLATER DW *\n", "00 30", errorBlock(" ORG LATER,$3000", "Forward reference in ORG", 1),
       "1 ERROR WAS REPORTED\n"},
      {" ORG $0100\n DW *\n", "00 01", warningBlock(" ORG $0100", "ORG to low memory", 1, 256),
       "1 WARNING WAS ISSUED\n"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Org, CoreDumpPlacesTheBytesAtTheirLoadAddresses) {
  auto gap = assemble(" DB 1,2,3\n ORG $1000\n DB 4,5\n", {"-c"});
  // A core dump starts at $0200, so the file index is the load address minus $0200: $1000 lands at
  // 0xE00. The gap is filled with zeros.
  std::string image(0x1002 - 0x200, '\0');
  image[0] = 1;
  image[1] = 2;
  image[2] = 3;
  image[0xE00] = 4;
  image[0xE01] = 5;
  EXPECT_EQ(image, gap.object);
  // The gap counts towards the size: 0x1002 - 0x200 is 0xE02, or 3586.
  EXPECT_EQ(stats(3586), gap.out);

  // An ORG back down does not shorten the file.
  auto back = assemble(" ORG $1000\n DS 256,1\n ORG $0800\n DS 256,2\n", {"-c"});
  // The size is set by the highest address written, $10FF, which gives 0x0F00 bytes. The later
  // block at $0800 goes to 0x0600, in front of the earlier one at 0x0E00.
  image.assign(0x0F00, '\0');
  image.replace(0x0600, 256, 256, '\x02');
  image.replace(0x0E00, 256, 256, '\x01');
  EXPECT_EQ(image, back.object);

  // Stored at $C000, assembled for $0400.
  auto moved = assemble(" ORG $C000,$0400\n DW *\n", {"-c"});
  image.assign(0xC002 - 0x200, '\0');
  // DW * stores 00 04 at $C000, index 0xBE00. The low byte equals the zero fill, so only the high
  // byte at 0xBE01 has to be set.
  image[0xBE01] = 4;
  EXPECT_EQ(image, moved.object);

  // Below $0200 the location is set but the output position stays.
  auto low = assemble(" DB 9\n ORG $0100\n DW *\n", {"-c"});
  // The 9 sits at index 0 and the word $0100 follows directly at index 1, although the location
  // has moved below the start of the image.
  EXPECT_EQ("09 00 01", hexBytes(low.object));
  EXPECT_EQ(warningBlock(" ORG $0100", "ORG to low memory", 2, 256) + "1 WARNING WAS ISSUED\n" + stats(3), low.out);
}

TEST(Org, CoreDumpLoadAddressBelowTheImageDropsTheBytes) {
  // The location is legal but the load address lies below the image: the
  // bytes stored there are dropped and reported once; later code is kept.
  auto result = assemble(" ORG $0100,$0300\n DB 1,2\n ORG $0300\n DB 3\n", {"-c"});
  // $0100 is the load address and $0300 the location, so no low memory warning appears. The 3
  // loads at $0300, index 0x100, after 0x100 zero bytes.
  EXPECT_EQ(std::string(0x100, '\0') + "\x03", result.object);
  // Two bytes are dropped but one message is printed, with no source line or position, and it
  // counts as one error.
  EXPECT_EQ("*** Output outside the memory image $0200-$FFFF ***\n1 ERROR WAS REPORTED\n" + stats(0x101), result.out);
  EXPECT_EQ(1, result.status);
}

TEST(RsCounter, OffsetsAndLimit) {
  // A label gets the counter before the count is added. With RSSET 10,12, A is 10, B is 11, and
  // B's word moves the counter to 13, past the limit; B keeps its value despite the error. RS.W
  // counts double, so RS.W 3 adds 6, and RS.B 0 just reads the counter. A refused label still
  // moves it: 2 + 3 gives B the value 5.
  const Case cases[] = {
      {" RSSET 10,12\nA RS.B 1\nB RS.W 1\n DB A,B\n", "0A 0B", errorBlock("B RS.W 1", "RSLIMIT exceeded", 3),
       "1 ERROR WAS REPORTED\n"},
      {" RSRESET\nF RS.W 3\nG RS.B 0\n DB F,G\n", "00 06", ""},
      {" RSSET 4\n RS.B 2\nH rs.b 1\n DB H\n", "06", ""},  // RS.B without a label still counts
      {" RSSET 1,1\n RSRESET\nA RS.B 1000\nB RS.B 0\n DW A,B\n", "00 00 E8 03", ""},  // RSRESET lifts the limit
      {" RSSET 1,2\n RSSET 5\nA RS.B 9\n DB A\n", "05", ""},  // RSSET resets the limit too
      {" RSSET LATER,3\nA RS.B 1\nLATER\n DB A\n", "03", errorBlock(" RSSET LATER,3", "Forward reference in DS", 1),
       "1 ERROR WAS REPORTED\n"},
      {"A RS.B 2\nA RS.B 3\nB RS.B 0\n DB A,B\n", "00 05", errorBlock("A RS.B 3", "Redefined label", 2),
       "1 ERROR WAS REPORTED\n"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(RsCounter, ForwardCountIsReportedAndStillUsed) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "A RS.B LATER\nB RS.B 0\nLATER\n";
  auto result = runKarvelo(fake, {"prog", "prog", "prog"});
  EXPECT_EQ(errorBlock("A RS.B LATER", "Forward reference in EQUATE", 1) + "1 ERROR WAS REPORTED\n" + stats(0),
            result.out);
  const std::string& symbols = result.files["prog.SYM"];
  EXPECT_NE(std::string::npos, symbols.find("A\tequ\t    0\r\n")) << symbols;
  // A took the counter before the count was added and is 0. The marker was then added like an
  // ordinary count, so B reads 0 + 99999998.
  EXPECT_NE(std::string::npos, symbols.find("B\tequ\t99999998\r\n")) << symbols;
}

TEST(Radix, Forms) {
  struct RadixCase {
    const char* operand;
    const char* bytes;  // of "DB 10"
    bool bad;
  };
  // Names and letters work in either case, and trailing characters after a number are ignored, as
  // in 16x. DB 10 shows the radix in force: 16, 8, 2 and 10 give 10, 08, 02 and 0A. After a
  // rejected operand the byte is 0A, since decimal was in force before.
  const RadixCase cases[] = {
      {"16", "10", false},   {"HEX", "10", false}, {"h", "10", false},      {"Octal", "08", false},
      {"o", "08", false},    {"B", "02", false},   {"2", "02", false},      {"D", "0A", false},
      {"8", "08", false},    {"016", "10", false}, {"16x", "10", false},
      {"0", "0A", true},     {"17", "0A", true},   {"X", "0A", true},       {"-2", "0A", true},
      {"99999999999999999999", "0A", true},
  };
  for (const RadixCase& c : cases) {
    SCOPED_TRACE(c.operand);
    std::string line = std::string(" RADIX ") + c.operand;
    auto result = assemble(line + "\n DB 10\n");
    EXPECT_EQ(c.bytes, hexBytes(result.object));
    std::string messages = c.bad ? errorBlock(line, "Error in RADIX expression", 1) + "1 ERROR WAS REPORTED\n" : "";
    EXPECT_EQ(messages + stats(1), result.out);
  }
  // An empty operand goes back to decimal; a bad one leaves the radix alone.
  auto restore = assemble(" .radix 16\n DB 10\n RADIX\n DB 10\n RADIX 16\n RADIX 0\n DB 10\n");
  // The last byte is 10 and not 0A because the rejected RADIX 0 leaves the 16 set just before it.
  EXPECT_EQ("10 0A 10", hexBytes(restore.object));
}

TEST(Exec, SetsTheExecutionAddress) {
  auto result = assemble(" EXEC $1234\n");
  EXPECT_EQ(stats(0, 4660), result.out);
  // START shares the message of EXEC. Its forward reference is reported and not patched, so the
  // address 100 from the EXEC line stays.
  auto start = assemble(" EXEC 100\n START LATER\nLATER\n");
  EXPECT_EQ(errorBlock(" START LATER", "Forward reference in EXEC", 2) + "1 ERROR WAS REPORTED\n" + stats(0, 100),
            start.out);
}

TEST(Free, SumsIntoTheStatisticsLine) {
  // The line is spelled out here because the Free figure appears only once a FREE has been used.
  // Amounts add up, 10 + 5, and a negative one is shown with its sign.
  EXPECT_EQ("Output:0 bytes   Exec:512   Memory:#   Free:15\n", assemble(" FREE 10\n FREE 5\n").out);
  EXPECT_EQ("Output:0 bytes   Exec:512   Memory:#   Free:-3\n", assemble(" FREE -3\n").out);
  EXPECT_EQ(stats(0), assemble("").out);
  // A forward reference adds nothing, but the figure is shown from then on.
  EXPECT_EQ(errorBlock(" FREE LATER", "Forward reference in FREE", 1) +
                "1 ERROR WAS REPORTED\nOutput:0 bytes   Exec:512   Memory:#   Free:0\n",
            assemble(" FREE LATER\nLATER\n").out);
}

TEST(NoForward, RefusesForwardReferencesButStillPatchesThem) {
  // GLOBAL and LOCAL each refuse only their own kind of label, and CANCEL lifts the refusal. The
  // reference is patched even when it is reported: DW fills $0200 and $0201, so LATER is $0202,
  // and DB !x gets the low byte of $0201. The list GLOBAL,LOCAL is rejected whole, so the DW after
  // it draws no error.
  const Case cases[] = {
      {" NOFORWARD GLOBAL\n DW LATER\nLATER\n", "02 02", errorBlock(" DW LATER", "Forward references disabled", 2),
       "1 ERROR WAS REPORTED\n"},
      {" NOFORWARD local\n DW LATER\nLATER\n", "02 02", ""},
      {" NOFORWARD Local\n DB !x\n!x\n", "01", errorBlock(" DB !x", "Forward references disabled", 2),
       "1 ERROR WAS REPORTED\n"},
      {" NOFORWARD GLOBAL\n DB !x\n!x\n", "01", ""},
      {" NOFORWARD GLOBAL\n NOFORWARD CANCEL\n DW LATER\nLATER\n", "02 02", ""},
      {" NOFORWARD GLOBAL,LOCAL\n DW LATER\nLATER\n", "02 02",
       errorBlock(" NOFORWARD GLOBAL,LOCAL", "Bad parameter for NOFORWARD", 1), "1 ERROR WAS REPORTED\n"},
      {" NOFORWARD\n", "", errorBlock(" NOFORWARD", "Bad parameter for NOFORWARD", 1), "1 ERROR WAS REPORTED\n"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Long, ForcesTheAbsoluteFormOfTheNextInstruction) {
  // An address such as $10 normally selects the short zero page form, A5 10. LONG turns the next
  // instruction into AD 10 00 and is then used up, so the second LDA is short again.
  const Case cases[] = {
      {" LONG\n LDA $10\n LDA $10\n", "AD 10 00 A5 10", ""},
      {" LONG\n DB 1\nX EQU 2\n LDA $10\n", "01 AD 10 00", ""},  // directives in between leave it set
      {" LONG\n LDX $10,Y\n STA $10\n", "BE 10 00 85 10", ""},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Pds, NamesDrawAWarningOnly) {
  const char* const names[] = {"BANK 1", "DLOAD", "download x", "SEND", "SKIP 3"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string line = std::string(" ") + name;
    auto result = assemble(line + "\n");
    EXPECT_EQ(warningBlock(line, "PDS command not supported", 1) + "1 WARNING WAS ISSUED\n" + stats(0), result.out);
    // Warnings leave the exit status at 0, unlike the error in the core dump test, which sets it
    // to 1.
    EXPECT_EQ(0, result.status);
  }
}

}  // namespace
