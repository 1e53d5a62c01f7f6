// Conditional assembly: IF, IFF, IFS, ELSE and ENDIF, the bracketed string
// comparison, and the skipping of false branches.

#include <string>

#include <gtest/gtest.h>

#include "assembler/directives/conditionals.h"
#include "tests/support/assemble.h"

namespace {

using testing_support::stats;
using testing_support::errorBlock;
using testing_support::errors;
using testing_support::assemble;
using testing_support::FakePlatform;
using testing_support::hexBytes;

TEST(BracketStrings, LaterStringsAreComparedWithTheFirst) {
  struct Case {
    const char* operand;
    bool equal;
    int errors;
  };
  const Case cases[] = {
      {"[abc][ABC]", true, 0},   {"[a][b]", false, 0},    {"[a][b][a]", true, 0},
      {"[abc]", false, 0},       {"[][]", true, 0},       {"[a]]", false, 1},
      {"x[a] y [a]z", true, 0},  {"[a b][a b]", true, 0}, {"[a b][ab]", false, 0},
      {"[ab[ab]", true, 0},      // an unclosed first string keeps what it collected
      {"[a][b[a]", true, 0},     // a new "[" starts the later string again
      {"[a][A", false, 0},       // a later string must be closed to count
      {"]]", false, 2},          {"", false, 0},          {"[\xe4][\xc4]", false, 0},  // ASCII letters only
      {"[a]][a]", true, 1},      // scanning goes on after a stray "]"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    FakePlatform fake;
    testing_support::StringOutput out;
    karvelo::Assembler a(out, fake.platform());
    EXPECT_EQ(c.equal, karvelo::compareBracketStrings(a, c.operand));
    EXPECT_EQ(c.errors, a.state.errorCount);
    if (c.errors > 0) {
      EXPECT_NE(std::string::npos, out.str().find("*** Badly formed strings \n"));
    }
  }
}

struct Case {
  const char* source;
  const char* bytes;
  std::string messages;  // before the counts
  const char* counts = "";
};

void expectCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->source);
    auto result = assemble(c->source);
    EXPECT_EQ(c->bytes, hexBytes(result.object));
    EXPECT_EQ(c->messages + c->counts + stats(result.object.size()), result.out);
  }
}

TEST(Conditional, BranchesAreChosenAndSkipped) {
  const Case cases[] = {
      {" IF 0\n NOP\n ELSE\n RTS\n ENDIF\n", "60", ""},
      {" IF 1\n NOP\n ELSE\n RTS\n ENDIF\n", "EA", ""},
      {" IF 2-2\n DB 1\n ENDIF\n DB 2\n", "02", ""},
      {" if -1\n DB 1\n endif\n", "01", ""},
      // ELSE alternates between the branches of its own block.
      {" IF 1\n DB 1\n ELSE\n DB 2\n ELSE\n DB 3\n ENDIF\n", "01 03", ""},
      {" IF 0\n DB 1\n ELSE\n DB 2\n ELSE\n DB 3\n ENDIF\n", "02", ""},
      // Inner blocks of a skipped branch are counted, not evaluated: their
      // ELSE does not end the skipping.
      {" IF 0\n IF 1\n DB 1\n ELSE\n DB 2\n ENDIF\n DB 3\n ELSE\n DB 4\n ENDIF\n", "04", ""},
      {" IF 1\n IF 0\n DB 1\n ELSE\n DB 2\n ENDIF\n DB 3\n ELSE\n DB 4\n ENDIF\n", "02 03", ""},
      {" IF 0\n IFF 0\n IFS [a][a]\n ENDIF\n ENDIF\n DB 5\n ENDIF\n DB 6\n", "06", ""},
      // Nothing on a skipped line is looked at: no labels, no expressions, no END.
      {" IF 0\nL1 DB 1\n DB NOWHERE\n IF NOWHERE\n ENDIF\n END\n BOGUS\n ENDIF\nL1 DB 2\n DW L1\n", "02 00 02", ""},
      {"L2 IF 0\nL3 ENDIF\n DW L2\n", "00 02", ""},  // the IF line's own label is defined
      {" IF 1\n DB 1\nL4 ELSE\n DB 2\n ENDIF\n DW L4\n", "01 01 02", ""},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Conditional, ForwardReferences) {
  const Case cases[] = {
      {" IF LATER\n DB 1\n ENDIF\nLATER EQU 0\n", "01", errorBlock(" IF LATER", "Forward reference in IF", 1),
       "1 ERROR WAS REPORTED\n"},
      // IFF asks whether a label is still undefined.
      {" IFF LATER\n DB 1\n ENDIF\nLATER EQU 0\n", "01", ""},
      {" IFF !later\n DB 1\n ENDIF\n!later\n", "01", ""},
      {"X EQU 0\n IFF X\n DB 1\n ENDIF\n", "", ""},
      {" IFF 0\n DB 1\n ENDIF\n IFF 1\n DB 2\n ENDIF\n", "", ""},
      {" IFF 1\n DB 1\n ELSE\n DB 2\n ENDIF\n", "02", ""},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Conditional, BracketStringBlocks) {
  const Case cases[] = {
      {" IFS [abc][ABC]\n DB 1\n ENDIF\n", "01", ""},
      {" IFS [a][b]\n DB 1\n ELSE\n DB 2\n ENDIF\n", "02", ""},
      {" IFS [a]]\n DB 1\n ENDIF\n", "", errorBlock(" IFS [a]]", "Badly formed strings", 1),
       "1 ERROR WAS REPORTED\n"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Conditional, UnbalancedBlocks) {
  const Case cases[] = {
      {" ENDIF\n DB 1\n", "01", errorBlock(" ENDIF", "ENDIF without IF", 1), "1 ERROR WAS REPORTED\n"},
      // One ENDIF too many is reported once and the depth stays at 0.
      {" IF 1\n ENDIF\n ENDIF\n IF 1\n ENDIF\n", "", errorBlock(" ENDIF", "ENDIF without IF", 3),
       "1 ERROR WAS REPORTED\n"},
      // The end of the file is the last line handled.
      {" IF 1\n DB 1\n", "01", errorBlock(" EOF", "Not enough ENDIF statements", 3, 513),
       "1 ERROR WAS REPORTED\n"},
      {" IF 0\n DB 1\n", "", errorBlock(" EOF", "Not enough ENDIF statements", 3), "1 ERROR WAS REPORTED\n"},
      {" IF 1\n DB 1\n END\n", "01", ""},
      // ELSE outside a block skips to the next ENDIF, which leaves a depth of
      // -1 for the end check.
      {" ELSE\n DB 1\n ENDIF\n DB 2\n", "02", errorBlock(" EOF", "Not enough ENDIF statements", 5, 513),
       "1 ERROR WAS REPORTED\n"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Conditional, RepeatAndMacros) {
  const Case cases[] = {
      // A pending REPEAT count passes over the IF line to the next statement.
      {" REPEAT 2\n IF 1\n DB 7\n ENDIF\n DB 8\n", "07 07 08", ""},
      // A macro defined in a false branch is passed over with its body.
      {" IF 0\nTWICE MACRO\n DB 5\n ENDM\n TWICE\n ENDIF\n DB 6\n", "06", ""},
      // Conditionals inside a definition are stored, not counted.
      {"M MACRO\n IF 0\n ENDM\n DB 1\n", "01", ""},
      {"M MACRO\n IF 0\n DB 1\n ELSE\n DB 2\n ENDIF\n ENDM\n M\n M\n", "02 02", ""},
      // An expansion that ends while skipping leaves the lines after its call
      // skipped; its IF was forgotten with the expansion, so the ENDIF that
      // ends the skipping leaves a depth of -1.
      // A macro named like a block directive hides it in a false branch too,
      // in any case; a name in the first column is a label, not an operation.
      {"ELSE MACRO\n DB 9\n ENDM\n IF 0\n else\n DB 1\n ENDIF\n DB 2\n", "02", ""},
      {" IF 0\nENDIF DB 1\n iF 1\n DB 3\n Endif\n eLsE\n DB 4\n ENDIF\n DB 5\n", "04 05", ""},
      {"M MACRO\n IF 0\n ENDM\n M\n DB 6\n ENDIF\n DB 8\n", "08",
       errorBlock(" EOF", "Not enough ENDIF statements", 8, 513), "1 ERROR WAS REPORTED\n"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(Conditional, BlocksMayCrossTheEndOfAnIncludeFile) {
  auto result = assemble(" INCLUDE part.asm\n DB 2\n ELSE\n DB 3\n ENDIF\n DB 4\n", {},
                         {{"part.asm", " DB 1\n IF 0\n DB 9\n"}});
  EXPECT_EQ("01 03 04", hexBytes(result.object));
  EXPECT_EQ(stats(3), result.out);
}

}  // namespace
