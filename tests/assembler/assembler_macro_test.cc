// Macros: definitions in the macro table, calls with their argument
// references, local scopes per expansion, nesting, EXITM, and the stop of a
// macro that calls itself without end.

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/driver/run.h"
#include "assembler/macros/expansion.h"
#include "assembler/macros/macro_table.h"
#include "assembler/symbols/symbol_table.h"
#include "tests/support/assemble.h"

namespace {

using testing_support::stats;
using testing_support::errorBlock;
using testing_support::errors;
using testing_support::expectBytes;
using testing_support::ByteCase;
using testing_support::assemble;
using testing_support::FakePlatform;
using testing_support::hexBytes;

TEST(MacroCall, ArgumentReferences) {
  // Two kinds of reference are at work: @n pastes the argument's text, @@n evaluates it first and
  // pastes the decimal result. So V 3+4 gives LDA #7, while B 1+2 with the body DB @1*2 becomes DB
  // 1+2*2 and yields 5, not 6. With twelve arguments the count stops at ten, and 1@11 shrinks to
  // 1.
  const ByteCase cases[] = {
      {"text references keep the arguments as written",
       "STORE MACRO\n LDA #@2\n STA @1\n ENDM\n STORE $D020,0\n", "A9 00 8D 20 D0"},
      {"value references insert the decimal value", "V MACRO\n LDA #@@1\n STA @@2\n ENDM\n V 3+4,$C000+$20\n",
       "A9 07 8D 20 C0"},
      {"a negative value keeps its sign", "V MACRO\n DB -(@@1)\n ENDM\n V 2-5\n", "03"},
      {"@0, @@0 and a lone @ give the count", "C MACRO\n DB @0,@@0,@\n ENDM\n C 7,8,9\n C\n", "03 03 03 00 00 00"},
      {"twelve arguments: only ten are evaluated",
       "C MACRO\n DB @0,@@10\n DB 1@11\n ENDM\n C 1,2,3,4,5,6,7,8,9,10,11,12\n", "0A 0A 01"},
      {"brackets group a text argument; the count cuts at every comma",
       "B MACRO\n DB @0\n DB @1\n DB @2\n ENDM\n B [1,2], 3\n", "03 01 02 03"},
      {"blanks after an argument are dropped", "B MACRO\n DB @1*2\n ENDM\n B 1+2  ,3\n", "05"},
      {"@1@0 is one value reference with the number 10",
       "R MACRO\n DB @1@0\n ENDM\n R 1,2,3,4,5,6,7,8,9,$1A,11,12\n", "1A"},
      {"@1 @2 are two references", "R MACRO\n DB @1 @2\n ENDM\n R 5,6\n", "05"},
      {"a missing text argument is empty, without an error", "M MACRO\n DB 1@5\n ENDM\n M 1,2\n", "01"},
      {"references are replaced inside quotes too", "Q MACRO\n DB \"@1\"\n ENDM\n Q Z\n", "5A"},
      {"a long run of digits wraps to a number that fits",
       "W MACRO\n DB 7@65537\n ENDM\n W 1\n", "47"},  // 65537 wraps to 1: "7" and "1" make 71
      {"arguments are evaluated in the caller's local scope",
       "L MACRO\n DB @@1\n ENDM\n!v EQU 9\n L !v\n", "09"},
      {"a reference may give the label", "M MACRO\n@1 EQU @2\n ENDM\n M X,7\n DB X\n", "07"},
      {"a reference may give the operation", "M MACRO\n @1 @2\n ENDM\n M DB,9\n M LDA,#1\n", "09 A9 01"},
      {"an argument with a blank splits the line anew",
       "M MACRO\n @1\n ENDM\n M [DB 3]\n M [ LDA  #4 ]\n", "03 A9 04"},
      {"each expansion of a line begins anew from the stored line",
       "M MACRO\n DB @1,@@1\n@2 DB 5\n ENDM\n M 100,X\n M 2\n M 30,YY\n", "64 64 05 02 02 05 1E 1E 05"},
      {"a line of a call inside its own expansion is built anew",
       "R MACRO\n DB @1,@@1\n IF @@1\n R @@1-1\n ENDIF\n ENDM\n R 2\n", "02 02 01 01 00 00"},
  };
  for (const ByteCase& c : cases) expectBytes(c);
}

TEST(MacroCall, ReferenceErrors) {
  // The error block shows the line as far as it has been substituted; the
  // reference inserts nothing. 40000 wraps to a negative number.
  auto result = assemble("A MACRO\n DB 7@@5\n DB 8@@40000\n ENDM\n A 1,2\n");
  EXPECT_EQ(errorBlock("\tDB\t7", "Macro does not have enough parameters", 5) +
                "*** 5 needed when only 2 available\n" + errorBlock("\tDB\t8", "Negative parameter number", 5, 513) +
                errors(2) + stats(2),
            result.out);
  EXPECT_EQ("07 08", hexBytes(result.object));
}

TEST(MacroCall, ValueOfAForwardArgumentIsZeroWithAnError) {
  auto result = assemble("A MACRO\n LDA #@@1\n LDX #<@1\n ENDM\n A LATER\nLATER NOP\n");
  // @@1 needs a number while the line is being built, but LATER is defined further down, so 0 is
  // inserted and an error counted. @1 just pastes the name; LATER ends up at $0204, behind two
  // 2-byte instructions, which gives the low byte 04.
  EXPECT_EQ(errorBlock("\tLDA\t#", "Forward reference in @@parameter", 5) + errors(1) + stats(5), result.out);
  // The text reference is still an ordinary forward reference.
  EXPECT_EQ("A9 00 A2 04 EA", hexBytes(result.object));
}

TEST(MacroCall, ErrorsInAnExpansionShowTheExpandedLineAndTheFileLine) {
  auto result = assemble("W MACRO\n DB @1\n ENDM\n\n W 300\n NOP\n");
  // The quoted line is the built one, with 300 in place of @1 and tabs between the fields.
  // stats(1) counts the NOP alone: the oversized DB leaves no byte.
  EXPECT_EQ(errorBlock("\tDB\t300", "Argument is the wrong size", 5) + "*** (300) for DB\n" + errors(1) + stats(1),
            result.out);
}

TEST(MacroCall, LocalLabelsAreNewInEachExpansion) {
  auto result = assemble(
      "!x NOP\n"
      "M MACRO\n BNE !x\n NOP\n!x NOP\n ENDM\n"
      " M\n M\n"
      " JMP !x\n");  // the caller's !x, untouched by the expansions
  EXPECT_EQ(stats(12), result.out);
  // Each BNE skips one NOP to the !x of its own expansion, offset 01. The JMP goes to $0200, the
  // caller's !x, which would not hold if an expansion replaced the caller's scope.
  EXPECT_EQ("EA D0 01 EA EA D0 01 EA EA 4C 00 02", hexBytes(result.object));
}

TEST(MacroCall, LocalForwardReferencesAreSettledAtTheEndOfTheExpansion) {
  auto result = assemble("M MACRO\n JMP !never\n ENDM\n M\n NOP\n");
  EXPECT_EQ("\n*** !never\n*** Label not found\n*** In line 4 of file prog.ASM at location 512\n" + errors(1) +
                stats(4),
            result.out);
}

TEST(MacroCall, GlobalLabelInTheBodyIsRedefinedOnTheSecondExpansion) {
  auto result = assemble("M MACRO\nG NOP\n ENDM\n M\n M\n");
  EXPECT_EQ(errorBlock("G\tNOP\t", "Redefined label", 5, 513) + errors(1) + stats(2), result.out);
}

TEST(MacroCall, LabelOfTheCallAndOfTheEndmLine) {
  // A label on the call gets the address where the expansion starts, 512; a label on the ENDM line
  // gets the address after the body, 513. DW stores them low byte first, as 00 02 and 01 02.
  auto result = assemble(
      "M MACRO\n NOP\nDONE ENDM\n"
      "HERE M\n"
      " DW HERE,DONE\n");
  EXPECT_EQ(stats(5), result.out);
  EXPECT_EQ("EA 00 02 01 02", hexBytes(result.object));
}

TEST(MacroDefinition, MacrosReplaceDirectivesAndMnemonics) {
  // A macro name wins over a mnemonic or directive once it is defined: the first LDA #1 is still
  // the instruction, A9 01, while LDA 7 and lda 8 further down run the macro and give 07 and 08.
  const ByteCase cases[] = {
      {"a macro named LDA", " LDA #1\nLDA MACRO\n DB @1\n ENDM\n LDA 7\n lda 8\n", "A9 01 07 08"},
      {"a macro named DB", "db MACRO\n DW @1\n ENDM\n DB 1\n", "01 00"},
      {"names ignore case", "Copy MACRO\n NOP\n ENDM\n COPY\n copy\n", "EA EA"},
      {"an empty body", "E MACRO\n ENDM\n E\n NOP\n", "EA"},
      {"comments and blank lines in the body", "C MACRO ; c\n NOP ; one\n\n* star\n NOP\n ENDM\n C\n", "EA EA"},
      {"REPEAT before a call expands it that many times", "M MACRO\n DB @1\n ENDM\n REPEAT 3\n M 4\n",
       "04 04 04"},
      {"a call inside a body runs to its end first",
       "IN MACRO\n DB 1\n DB 2\n ENDM\nOUT MACRO\n DB 0\n IN\n DB 3\n ENDM\n OUT\n", "00 01 02 03"},
  };
  for (const ByteCase& c : cases) expectBytes(c);
}

TEST(MacroDefinition, StatementsInsideADefinitionAreStoredNotRun) {
  // IF, END and an unknown operation are stored as text; the IF acts only
  // when the body is replayed.
  auto result = assemble(
      "F EQU 0\n"
      "M MACRO\n IF F\n END\n ENDIF\n bogus\n ENDM\n"
      " NOP\n");
  EXPECT_EQ(stats(1), result.out);
}

TEST(MacroDefinition, NestedDefinitionsAreDefinedByTheOuterExpansion) {
  // The inner body is stored while the outer one is replayed, so its
  // references take the outer call's arguments.
  auto result = assemble(
      "OUTER MACRO\nINNER MACRO\n DB @1\n ENDM\n DB 9\n ENDM\n"
      " OUTER 7\n"  // defines INNER as DB 7
      " INNER 5\n"
      " OUTER 8\n");  // INNER once more
  // At OUTER 8 the name INNER already exists. Its MACRO line is refused, so DB 8 has no open
  // definition to go into and reports SYSTEM ERROR; the unlabelled ENDM adds nothing, unlike the
  // labelled one in the Errors test. The outer body then goes on to DB 9.
  EXPECT_EQ(errorBlock("INNER\tMACRO\t", "Redefined label", 9, 514) +
                errorBlock("\tDB\t8", "SYSTEM ERROR", 9, 514) + errors(2) + stats(3),
            result.out);
  // OUTER 7 emits 9 and stores DB 7. INNER 5 then emits 7, since the stored body no longer holds a
  // reference and the 5 goes unused. OUTER 8 emits 9 again.
  EXPECT_EQ("09 07 09", hexBytes(result.object));
}

TEST(MacroDefinition, Errors) {
  struct Case {
    const char* source;
    std::string out;
  };
  const Case cases[] = {
      {" ENDM\n", errorBlock(" ENDM", "ENDM without MACRO", 1) + errors(1) + stats(0)},
      {"M MACRO\n NOP\n", errorBlock(" EOF", "MACRO not terminated with ENDM", 3) + errors(1) + stats(0)},
      // A second definition under the same name: its body is consumed, each
      // line reporting that no definition is open.
      {"M MACRO\n DB 1\n ENDM\nm MACRO\n DB 2\nX ENDM\n M\n",
       errorBlock("m MACRO", "Redefined label", 4) + errorBlock(" DB 2", "SYSTEM ERROR", 5) +
           errorBlock("X ENDM", "SYSTEM ERROR", 6) + errors(3) + stats(1)},
      {" EXITM\n", errorBlock(" EXITM", "EXITM outside of macro", 1) + errors(1) + stats(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(c.out, assemble(c.source).out);
  }
}

TEST(MacroDefinition, UnnamedDefinitionCannotBeCalledAndIsReplaced) {
  // A definition without a name leaves its slot free; a later one reopens
  // it and starts with a body of its own.
  auto result = assemble(" MACRO\n DB 1\n ENDM\n MACRO\n ENDM\n\n NOP\n");
  EXPECT_EQ(stats(1), result.out);
}

TEST(Exitm, EndsTheExpansionAndDropsItsOpenConditionals) {
  auto result = assemble(
      "M MACRO\n DB 1\n IF @1\n EXITM\n ENDIF\n DB 2\n ENDM\n"
      " M 1\n M 0\n IF 1\n DB 3\n ENDIF\n");
  EXPECT_EQ(stats(4), result.out);
  // M 1 stops after 01, M 0 skips the EXITM and gives 01 02, and the block after the calls adds
  // 03, its IF unaffected by the one that EXITM left open.
  EXPECT_EQ("01 01 02 03", hexBytes(result.object));
}

TEST(Exitm, EndsOnlyTheInnermostExpansion) {
  auto result = assemble("IN MACRO\n DB 1\n EXITM\n DB 2\n ENDM\nOUT MACRO\n IN\n DB 3\n ENDM\n OUT\n");
  EXPECT_EQ("01 03", hexBytes(result.object));
}

TEST(MacroCall, EndInsideAnExpansionLeavesItUnfinished) {
  auto result = assemble("M MACRO\n DB 1\n END\n DB 2\n ENDM\n M\n DB 3\n");
  EXPECT_EQ(errorBlock("\tEND\t", "MACRO execution not completed", 6, 513) + errors(1) + stats(1), result.out);
}

TEST(MacroCall, IncludeInsideAnExpansionIsReadWholeFirst) {
  auto result = assemble("M MACRO\n DB 1\n INCLUDE part.asm\n DB @1\n ENDM\n M 4\n", {},
                         {{"part.asm", " DB 2\n DB 3\n"}});
  EXPECT_EQ("01 02 03 04", hexBytes(result.object));
}

TEST(MacroCall, DeepRecursionThatEnds) {
  // Twenty thousand nested expansions, none of them on the C++ stack.
  auto result = assemble(
      "N = 20000\n"
      "REC MACRO\nN = N-1\n IF N\n REC\n ENDIF\n ENDM\n"
      " REC\n DB 1\n");
  // N falls by one per level: 19999 in the first expansion, 0 in the 20000th, where IF N stops the
  // calls. The single byte comes from the DB 1 after the call, so control did return through the
  // levels.
  EXPECT_EQ(stats(1), result.out);
}

TEST(MacroCall, EndlessRecursionStopsThroughOutOfMemory) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "REC MACRO\n NOP\n REC @1+1\n ENDM\n REC 1\n";
  testing_support::StringOutput out;
  // The assembler is built by hand because the limit of 1048576 has to be set before the run
  // starts. Each level appends +1 to its argument, so the stored text grows along with the number
  // of calls.
  karvelo::Assembler a(out, fake.platform());
  a.io.memoryLimit = 1 << 20;
  EXPECT_EQ(1, karvelo::runCommandLine(a, {"prog"}));
  // Whichever record of the call crosses the limit names itself.
  std::string text = out.str();
  const std::string aborted = "***\n*** Program aborted ***\n";
  EXPECT_TRUE(text == "*** Out of memory - Macro calls " + aborted ||
              text == "*** Out of memory - Local labels for Macros " + aborted)
      << text;
  EXPECT_EQ(0u, fake.files.files.count("prog.OBJ"));
}

TEST(MacroCall, EndlessRecursionWithoutAMemoryLimitStopsAtTheDepthLimit) {
  auto result = assemble("REC MACRO\n REC\n ENDM\n REC\n");
  EXPECT_EQ("*** Out of memory - Macro calls ***\n*** Program aborted ***\n", result.out);
  EXPECT_EQ(1, result.status);
}

// The table itself, probed directly.
class MacroTableTest : public ::testing::Test {
 protected:
  MacroTableTest() : a(out, fake.platform()) { a.state.macroTable = karvelo::makeOwned<karvelo::MacroTable>(); }

  // Distinct names of three letters whose hash is the same.
  static std::vector<std::string> collidingNames(size_t count) {
    std::vector<std::string> names;
    for (char x = 'A'; x <= 'Z' && names.size() < count; ++x) {
      for (char y = 'A'; y <= 'Z' && names.size() < count; ++y) {
        // The three codes add up to 3 * 'M' = 231, and the tests rely on names with equal sums
        // sharing a hash. A with A would need code 101, above 'Z', so the first name kept is ALZ.
        int z = 3 * 'M' - x - y;
        // A lower-case z would break the equal sum once case is folded, so codes above 'Z' are
        // left out. The loops can yield 610 names, enough for the 520 that the largest caller asks
        // for.
        if (z >= '0' && z <= 'Z') names.push_back(std::string{x, y, char(z)});
      }
    }
    return names;
  }

  // Declaration order matters: fake and out are passed to the constructor of a and must be built
  // before it. Destruction runs in reverse, so a goes first.
  FakePlatform fake;
  testing_support::StringOutput out;
  karvelo::Assembler a;
};

TEST_F(MacroTableTest, ProbesAddOneMoreEachStep) {
  std::vector<std::string> names = collidingNames(5);
  int h = karvelo::symbolHash(names[0]);
  int expected = h;
  for (size_t k = 0; k < names.size(); ++k) {
    karvelo::beginMacroDefinition(a, names[k]);
    karvelo::endMacroDefinition(a);
    karvelo::MacroProbe probe = karvelo::probeMacro(*a.state.macroTable, names[k]);
    EXPECT_EQ(karvelo::MacroProbe::Found, probe.outcome);
    EXPECT_EQ(expected, probe.slot) << k;
    // The expected slots run h, h+1, h+3, h+6, h+10, taken modulo the table size: each collision
    // makes the next step one longer.
    expected = (expected + int(k) + 1) % karvelo::MACRO_SLOTS;
  }
  EXPECT_EQ("", out.str());
}

TEST_F(MacroTableTest, FullAfter498Probes) {
  std::vector<std::string> names = collidingNames(500);
  ASSERT_EQ(500u, names.size());
  // These names share one probe path, and 498 of them occupy it completely. names[497] is still
  // found on the last probe, whereas names[498] runs out of probes and yields Full.
  for (size_t k = 0; k < 498; ++k) {
    karvelo::beginMacroDefinition(a, names[k]);
    karvelo::endMacroDefinition(a);
  }
  EXPECT_EQ("", out.str());
  EXPECT_TRUE(karvelo::findMacro(a, names[497]));
  EXPECT_EQ(karvelo::MacroProbe::Full, karvelo::probeMacro(*a.state.macroTable, names[498]).outcome);

  karvelo::beginMacroDefinition(a, names[498]);
  // A refused definition leaves no slot open, so lines stored after it have no macro to end up in.
  EXPECT_EQ(-1, a.state.macroTable->currentSlot);
  EXPECT_NE(std::string::npos, out.str().find("*** Macro table full \n"));
  out.clear();

  EXPECT_FALSE(karvelo::findMacro(a, names[499]));
  EXPECT_NE(std::string::npos, out.str().find("*** Macro table full \n"));
  EXPECT_NE(std::string::npos, out.str().find("\n*** " + names[499] + "\n"));
  out.clear();
  EXPECT_FALSE(karvelo::findMacro(a, ""));  // a blank line is never a macro
  EXPECT_EQ("", out.str());
}

// lookupMacro tries the slot it found last before it probes; its answers
// must be the probe's, for names that share a hash, in either case, defined
// and looked up in any order, up to a full probe sequence.
TEST_F(MacroTableTest, LookupAgreesWithTheProbe) {
  // The fixed seed makes a failing step repeatable. The pool has 524 names, 520 of them on one
  // probe path, which is more than the 498 that path can hold, so a full path can come up as well
  // as a found name.
  std::mt19937 random(20);
  std::vector<std::string> pool = collidingNames(520);
  for (const char* name : {"A", "b", "SET", "set2"}) pool.push_back(name);
  for (int step = 0; step < 6000; ++step) {
    std::string name = pool[random() % pool.size()];
    for (char& c : name) {
      if (random() % 2) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (random() % 3 == 0) {
      karvelo::beginMacroDefinition(a, name);
      karvelo::endMacroDefinition(a);
      continue;
    }
    SCOPED_TRACE(name);
    const karvelo::MacroProbe probe = karvelo::probeMacro(*a.state.macroTable, name);
    int slot = -1;
    const karvelo::MacroLookup found = karvelo::lookupMacro(a, name, &slot);
    ASSERT_EQ(found == karvelo::MacroLookup::Macro, probe.outcome == karvelo::MacroProbe::Found);
    ASSERT_EQ(found == karvelo::MacroLookup::TableFull, probe.outcome == karvelo::MacroProbe::Full);
    if (found == karvelo::MacroLookup::Macro) {
      ASSERT_EQ(slot, probe.slot);
    }
  }
  // Confirms that the random run did reach a full probe path, so the TableFull comparison was put
  // to use.
  EXPECT_NE(std::string::npos, out.str().find("*** Macro table full \n"));
}

TEST_F(MacroTableTest, StoredLinesAreLabelOperationOperand) {
  karvelo::beginMacroDefinition(a, "M");
  karvelo::storeMacroLine(a, "L", "LDA", "#1", -1);
  karvelo::storeMacroLine(a, "", "", "", -1);
  karvelo::endMacroDefinition(a);
  int slot = -1;
  ASSERT_EQ(karvelo::lookupMacro(a, "m", &slot), karvelo::MacroLookup::Macro);
  // The fields are joined by two tabs even when they are empty, so a blank body line is stored as
  // two tabs rather than as an empty string.
  EXPECT_EQ((std::vector<std::string>{"L\tLDA\t#1", "\t\t"}), a.state.macroTable->slots[size_t(slot)]->lines);
}

TEST_F(MacroTableTest, ReferencesOutsideAMacro) {
  EXPECT_FALSE(karvelo::argumentText(a, 1));
  EXPECT_FALSE(karvelo::argumentValue(a, 1));
  EXPECT_NE(std::string::npos, out.str().find("*** Not inside a macro \n"));
  EXPECT_EQ(2, a.state.errorCount);
}

TEST_F(MacroTableTest, ArgumentTexts) {
  struct Case {
    const char* operand;
    int16_t n;
    const char* text;
  };
  // An opening bracket at the start and a closing one at the end are dropped independently: X[1]
  // loses just its last character, [A] B just its first. A stray ] hides the comma behind it, so
  // X]1,Y is one argument and the second is empty. Blanks and tabs go at the ends but stay inside.
  const Case cases[] = {
      {"[A,B], C", 1, "A,B"}, {"[A,B], C", 2, "C"},     {"[A,B], C", 3, ""},      {"[ A ] ,x", 1, "A"},
      {"[A] B,C", 1, "A] B"}, {"X[1],Y", 1, "X[1"},     {"X]1,Y", 1, "X]1,Y"},    {"X]1,Y", 2, ""},
      {" a\t b \t", 1, "a\t b"}, {"1,,3", 2, ""},       {"1,,3", 3, "3"},         {"[[A]],B", 1, "[A]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operand) + " @" + std::to_string(c.n));
    auto arguments = std::make_unique<karvelo::MacroArguments>();
    arguments->operandText = c.operand;
    arguments->count = 3;
    a.state.macroTable->argumentStack = std::move(arguments);
    const std::string* text = karvelo::argumentText(a, c.n);
    ASSERT_TRUE(text);
    EXPECT_EQ(c.text, *text);
  }
  EXPECT_EQ("", out.str());
}

}  // namespace
