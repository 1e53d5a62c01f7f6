// Diagnostics as data: a sink set on an Assembler receives every counted
// message with its kind, id, place, text and detail line, and where it came
// from; the printing sink writes exactly what the command line shows.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/core/diagnostics.h"
#include "assembler/driver/run.h"
#include "tests/support/assemble.h"

namespace {

using karvelo::Diagnostic;
using karvelo::DiagnosticKind;

// One mistake of each sort, in the main file, in an include file, in a
// macro expansion, in a DO block and in the fix-ups.
constexpr const char* SOURCE =
    " LDA #300\n"             // 1: an error with a detail line
    " WARNING\n"              // 2: a warning
    "M MACRO\n"               // 3
    " DB @1\n"                // 4
    " ENDM\n"                 // 5
    " M 999\n"                // 6: an error in the expansion's line
    " DO 2\n"                 // 7
    " ERROR\n"                // 8: an error in each pass
    " LOOP\n"                 // 9
    "G\n"                     // 10: a global label: the local scope is fixed up
    " INCLUDE inc.asm\n"      // 11
    " INCBIN missing.bin\n"   // 12: a failure naming its file
    " JMP !NOWHERE\n"         // 13: fixed up at the next global label
    "H\n"                     // 14
    " BNE FAR\n"              // 15: too far, as the final fix-up finds
    " DS 200\n"               // 16
    "FAR\n"                   // 17
    " LDA NEVER\n";           // 18: never defined

constexpr const char* INCLUDED = " ORG $100\n";  // a warning in the include file

// A copy of what a sink receives (its views live only during the call).
struct Seen {
  Diagnostic d;
  std::string message, fileName, text, detail;
};

struct Collector final : karvelo::DiagnosticSink {
  std::vector<Seen> seen;
  void report(const Diagnostic& d) override {
    seen.push_back({d, std::string(d.message), std::string(d.fileName), std::string(d.text), std::string(d.detail)});
  }
};

struct Outcome {
  std::string out;
  int status = -1;
};

Outcome assembleInto(karvelo::DiagnosticSink* sink) {
  testing_support::FakePlatform fake;
  fake.files.files["prog.asm"] = SOURCE;
  fake.files.files["inc.asm"] = INCLUDED;
  testing_support::StringOutput out;
  karvelo::Assembler a(out, fake.platform());
  if (sink) a.diagnostics = sink;
  Outcome run;
  run.status = karvelo::runCommandLine(a, {"prog", "NUL"});
  run.out = out.str();
  return run;
}

TEST(Diagnostics, ASinkReceivesEveryCountedMessageAsData) {
  Collector collector;
  const Outcome run = assembleInto(&collector);
  EXPECT_EQ(1, run.status);
  const std::vector<Seen>& seen = collector.seen;
  ASSERT_EQ(10u, seen.size());

  struct Expected {
    DiagnosticKind kind;
    const char* message;
    const char* file;
    int line;
    const char* text;
    const char* detail;  // null: none
    bool inMacro, inLoop, inFixup, finalFixup, atReference;
  };
  const DiagnosticKind E = DiagnosticKind::Error, W = DiagnosticKind::Warning, F = DiagnosticKind::Failure;
  const Expected expected[] = {
      {E, "Argument is the wrong size", "prog.ASM", 1, " LDA #300", "(300) for LDA#", false, false, false, false, false},
      {W, "USER WARNING", "prog.ASM", 2, " WARNING", nullptr, false, false, false, false, false},
      {E, "Argument is the wrong size", "prog.ASM", 6, "\tDB\t999", "(999) for DB", true, false, false, false, false},
      {E, "USER ERROR", "prog.ASM", 8, " ERROR", nullptr, false, true, false, false, false},
      {E, "USER ERROR", "prog.ASM", 8, " ERROR", nullptr, false, true, false, false, false},
      {W, "ORG to low memory", "inc.asm", 1, " ORG $100", nullptr, false, false, false, false, false},
      {F, "Cannot read binary file", "prog.ASM", 12, "missing.bin", nullptr, false, false, false, false, false},
      {E, "Label not found", "prog.ASM", 13, "!NOWHERE", nullptr, false, false, true, false, true},
      {E, "Label not found", "prog.ASM", 18, "NEVER", nullptr, false, false, true, true, true},
      {E, "Branch is too long", "prog.ASM", 19, " EOF", "(200)", false, false, true, true, false},
  };
  for (size_t i = 0; i < seen.size() && i < std::size(expected); ++i) {
    SCOPED_TRACE("diagnostic " + std::to_string(i) + ": " + seen[i].message);
    const Expected& e = expected[i];
    EXPECT_EQ(e.kind, seen[i].d.kind);
    EXPECT_EQ(e.message, seen[i].message);
    EXPECT_EQ(e.file, seen[i].fileName);
    EXPECT_EQ(e.line, seen[i].d.line);
    EXPECT_EQ(e.text, seen[i].text);
    EXPECT_EQ(e.detail != nullptr, seen[i].d.hasDetail);
    if (e.detail) {
      EXPECT_EQ(e.detail, seen[i].detail);
    }
    EXPECT_EQ(e.inMacro, seen[i].d.inMacro);
    EXPECT_EQ(e.inLoop, seen[i].d.inLoop);
    EXPECT_EQ(e.inFixup, seen[i].d.inFixup);
    EXPECT_EQ(e.finalFixup, seen[i].d.finalFixup);
    EXPECT_EQ(e.atReference, seen[i].d.atReference);
  }
  // The ids go with the kinds.
  EXPECT_EQ(karvelo::WRONG_SIZE, seen[0].d.error);
  EXPECT_EQ(karvelo::USER_WARNING, seen[1].d.warning);
  EXPECT_EQ(karvelo::CANNOT_READ_BINARY, seen[6].d.failure);
  EXPECT_EQ(karvelo::LABEL_NOT_FOUND, seen[7].d.error);
  // The location of a block at a reference is the reference's (the include
  // file moved it to $100); the others' is the location counter's.
  EXPECT_EQ(0x100, seen[7].d.location);
  EXPECT_EQ(0x100 + 3 + 2 + 200 + 3, seen[9].d.location);

  // The counts are kept whatever the sink: the summary lines stay, and with
  // them everything that is not a counted message.
  EXPECT_NE(std::string::npos, run.out.find("2 WARNINGS WERE ISSUED\n8 ERRORS WERE REPORTED\n"));
  EXPECT_EQ(std::string::npos, run.out.find("***"));
}

TEST(Diagnostics, ThePrintingSinkWritesTheBlocksAsTheCommandLineShowsThem) {
  Collector collector;
  const std::string quiet = assembleInto(&collector).out;
  testing_support::StringOutput printed;
  for (const Seen& s : collector.seen) {
    Diagnostic d = s.d;
    d.message = s.message;
    d.fileName = s.fileName;
    d.text = s.text;
    d.detail = s.detail;
    karvelo::printDiagnostic(printed, d);
  }
  // The default run prints the same blocks in the same places: with them
  // taken out, what is left is what the run with its own sink printed.
  std::string out = assembleInto(nullptr).out;
  size_t at = 0;
  for (const Seen& s : collector.seen) {
    Diagnostic d = s.d;
    d.message = s.message;
    d.fileName = s.fileName;
    d.text = s.text;
    d.detail = s.detail;
    testing_support::StringOutput one;
    karvelo::printDiagnostic(one, d);
    at = out.find(one.str(), at);
    ASSERT_NE(std::string::npos, at) << one.str();
    out.erase(at, one.str().size());
  }
  EXPECT_EQ(quiet, out);
  EXPECT_NE(std::string::npos, printed.str().find("\n*** !NOWHERE\n*** Label not found\n*** In line 13 of file"));
  EXPECT_NE(std::string::npos,
            printed.str().find("\n*** Argument is the wrong size \n*** In line 1 of file prog.ASM at location 512\n"
                               "*** (300) for LDA#\n"));
  EXPECT_NE(std::string::npos, printed.str().find("*** Cannot read binary file missing.bin ***\n"));
}

// An error id cannot be passed where a warning is meant, nor the other way.
template <typename Id>
concept ErrorReportable = requires(karvelo::Assembler& a, Id id) { karvelo::reportError(a, id); };
template <typename Id>
concept WarningReportable = requires(karvelo::Assembler& a, Id id) { karvelo::reportWarning(a, id); };
static_assert(ErrorReportable<karvelo::ErrorId> && !ErrorReportable<karvelo::WarningId>);
static_assert(WarningReportable<karvelo::WarningId> && !WarningReportable<karvelo::ErrorId>);

}  // namespace
