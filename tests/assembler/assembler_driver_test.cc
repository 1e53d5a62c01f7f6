// The command line, the run's completion, the error block format, the source
// reader with include files, and the label scope rules.

#include <cctype>
#include <map>

#include <gtest/gtest.h>

#include "assembler/driver/run.h"
#include "tests/support/assemble.h"

namespace {

using testing_support::errorBlock;
using testing_support::errors;
using testing_support::hexBytes;
using testing_support::assemble;
using testing_support::FakePlatform;
using testing_support::runKarvelo;

// Compared as a whole against the output, so a changed space or line end fails the tests. The same
// text comes from a run without arguments and from -h.
const char* const USAGE =
    "KARVELO V1.0 written by the KARVELO developers 29 Apr 1992\n"
    "-----------------------------------------------\n"
    "\nUsage\n-----\n"
    "KARVELO  -h   Prints this message.\n"
    "KARVELO [options] infile[.ASM] [outfile[.OBJ/.200] [symfile[.SYM]]]\n"
    "    = Assemble a 6502 program.\n"
    "Options: -c -v -bug\n\n"
    "Output can be supressed by using an output file of NUL.\n"
    "By default no symbol file is output.\n"
    "The default assembly address is $0200, and the output file is\n"
    "a simple binary dump of the opcodes assembled [.OBJ file].\n"
    "The -c option allows a coredump of memory from $0200 upwards,\n"
    "[.200 file] allowing the ORG operand to work correctly.\n"
    "The -bug option switchs the < and > operators for PDS compatability.\n"
    "The -v option cause verbose output.\n";

// The summary of a program that emits nothing: 512 is $0200, the default assembly address, and
// stays the same because these sources mostly define labels. Because whole outputs are compared, a
// result equal to this line alone also proves that no message was printed.
const char* const STATS = "Output:0 bytes   Exec:512   Memory:#\n";

TEST(CommandLine, WithoutArgumentsPrintsTheUsageText) {
  FakePlatform fake;
  auto result = runKarvelo(fake, {});
  EXPECT_EQ(USAGE, result.out);
  EXPECT_EQ(0, result.status);
}

// The usage text comes first and the summary after it, so -h only adds output; prog is then
// assembled and gets its object file, even from an empty source.
TEST(CommandLine, UsageRequestDoesNotStopTheRun) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "";
  auto result = runKarvelo(fake, {"-h", "prog"});
  EXPECT_EQ(std::string(USAGE) + STATS, result.out);
  EXPECT_EQ(1u, result.files.count("prog.OBJ"));
}

// The usage text depends on having no arguments at all, not on having no file name: an option by
// itself ends quietly with status 0.
TEST(CommandLine, OptionsAloneAssembleNothing) {
  FakePlatform fake;
  auto result = runKarvelo(fake, {"-v"});
  EXPECT_EQ("", result.out);
  EXPECT_EQ(0, result.status);
}

// Names are taken by position: prog is the source, o the output, s the symbol file, and a fourth
// name is one too many. An option is recognised after the names as well. The three messages keep
// the order of the arguments and precede the summary; they set the status to 1 but add no "ERRORS
// WERE REPORTED" line.
TEST(CommandLine, UnknownOptionsAndExtraneousParametersFailButStillAssemble) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "";
  auto result = runKarvelo(fake, {"-q", "prog", "o", "s", "extra", "-X"});
  EXPECT_EQ(
      "*** Unknown option (-q) ***\n*** Extraneous parameter (extra) ***\n*** Unknown option (-X) ***\n" +
          std::string(STATS),
      result.out);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(1u, result.files.count("o.OBJ"));
  EXPECT_EQ(1u, result.files.count("s.SYM"));
}

TEST(CommandLine, FileNamesAreDerivedFromTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string source;                 // the file given to read
    std::vector<std::string> written;   // files that exist afterwards besides the source
  };
  // A name without an extension gets the default one, and a given extension is kept, as in prog.s
  // and out.bin. Without an output name, the source's extension is replaced: prog.s gives
  // prog.OBJ. The dot in dir.x belongs to the directory, so prog there still counts as having no
  // extension. NUL in either place, and in lower case for the output, drops that file. The sources
  // are mostly stored as prog.asm although the driver asks for prog.ASM.
  const Case cases[] = {
      {{"prog"}, "prog.asm", {"prog.OBJ"}},
      {{"-c", "prog"}, "prog.asm", {"prog.200"}},
      {{"-C", "prog", "out"}, "prog.asm", {"out.OBJ"}},
      {{"prog", "NUL"}, "prog.asm", {}},
      {{"prog", "nul"}, "prog.asm", {}},
      {{"prog", "out", "sym"}, "prog.asm", {"out.OBJ", "sym.SYM"}},
      {{"prog", "out", "NUL"}, "prog.asm", {"out.OBJ"}},
      {{"prog.s"}, "prog.s", {"prog.OBJ"}},
      {{"prog.asmx"}, "prog.asmx", {"prog.OBJ"}},
      {{"prog", "out.bin"}, "prog.asm", {"out.bin"}},
      {{"dir.x/prog"}, "dir.x/prog.ASM", {"dir.x/prog.OBJ"}},
      {{"dir.x\\prog"}, "dir.x/prog.ASM", {"dir.x/prog.OBJ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    FakePlatform fake;
    fake.files.files[c.source] = "";
    auto result = runKarvelo(fake, c.args);
    EXPECT_EQ(0, result.status) << result.out;
    std::vector<std::string> written;
    // Everything except the source is collected, so an unexpected extra file fails the case just
    // as a missing one does. The comparison is between vectors, so each expected list must follow
    // the order in which the files are iterated.
    for (const auto& [name, data] : result.files) {
      if (name != c.source) written.push_back(name);
    }
    EXPECT_EQ(c.written, written);
  }
}

// The message shows the name with its extension added. No summary line follows, and neither of the
// two requested files is created: the run ends before the completion steps.
TEST(CommandLine, MissingSourceIsReportedAndNothingIsWritten) {
  FakePlatform fake;
  auto result = runKarvelo(fake, {"nothing", "out", "sym"});
  EXPECT_EQ("*** Cannot read file nothing.ASM ***\n", result.out);
  EXPECT_EQ(1, result.status);
  EXPECT_TRUE(result.files.empty());
}

// Symbols come out by chain number and not by definition: zed is defined second but listed first.
// Its chain is that of the upper-cased name, while the file keeps the spelling of the source.
// Values are padded to five characters, and each line ends in CR LF.
TEST(Completion, SymbolFileHoldsThePredefinedLabelsInChainOrder) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "START\nzed\n";
  auto result = runKarvelo(fake, {"prog", "NUL", "prog"});
  EXPECT_EQ(0, result.status);
  // Chains: ZED 227, START 398, __6502__ 585, __MSDOS__ 770, __KARVELO__ 912.
  EXPECT_EQ(
      "zed\tequ\t  512\r\nSTART\tequ\t  512\r\n__6502__\tequ\t    1\r\n__MSDOS__\tequ\t    1\r\n"
      "__KARVELO__\tequ\t    1\r\n",
      result.files["prog.SYM"]);
}

// The symbol file is written after the summary, so this failure can show only in its own message
// and in the status, not in an error count.
TEST(Completion, SymbolFileThatCannotBeWrittenFailsTheRun) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "";
  fake.files.unwritable.insert("bad.SYM");
  auto result = runKarvelo(fake, {"prog", "NUL", "bad"});
  EXPECT_EQ(std::string(STATS) + "*** Cannot write symbols to file bad.SYM ***\n", result.out);
  EXPECT_EQ(1, result.status);
}

// Fixes the order at the end of a run: error blocks, the count, the summary, and only then the
// attempt to write the object file. A counted error does not keep that attempt from being made.
TEST(Completion, ObjectFileThatCannotBeWrittenFailsAfterTheCounts) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "X\nX\n";
  fake.files.unwritable.insert("bad.OBJ");
  auto result = runKarvelo(fake, {"prog", "bad"});
  EXPECT_EQ(errorBlock("X", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS +
                "*** Cannot write to file bad.OBJ ***\n",
            result.out);
  EXPECT_EQ(1, result.status);
}

TEST(Completion, CountsAreReportedInTheirOwnWords) {
  auto one = assemble("A\nA\n");
  EXPECT_EQ(errorBlock("A", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, one.out);
  EXPECT_EQ(1, one.status);
  auto two = assemble("A\nA\nA\n");
  EXPECT_NE(std::string::npos, two.out.find("\n2 ERRORS WERE REPORTED\n"));
}

// The Assembler is built by hand here because memoryLimit has to be set between its construction
// and the run. The output buffer does not fit within 20000, so even an empty source fails, and the
// abort comes back as status 1 with no summary and no files.
TEST(Completion, OutOfMemoryStopsTheRunWithoutWritingFiles) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "";
  testing_support::StringOutput out;
  karvelo::Assembler a(out, fake.platform());
  a.io.memoryLimit = 20000;
  EXPECT_EQ(1, karvelo::runCommandLine(a, {"prog", "out", "sym"}));
  EXPECT_EQ("*** Out of memory - Output buffer ***\n*** Program aborted ***\n", out.str());
  EXPECT_EQ(0u, fake.files.files.count("out.OBJ"));
  EXPECT_EQ(0u, fake.files.files.count("sym.SYM"));
}

// The comment is cut from the semicolon on, including the quotes inside it, but the tab in front
// of it stays in the shown text.
TEST(ErrorBlock, ShowsTheLineWithoutItsCommentAndTheLowLocationBits) {
  auto result = assemble("X ; first\nX\t; second \"x\"\n");
  EXPECT_EQ(errorBlock("X\t", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, result.out);
}

TEST(Reader, CommentsQuotesAndDel) {
  struct Case {
    const char* second;    // the line after a first line "A"
    bool redefines;        // it defines A again
    const char* shown;     // the line as the error block shows it
  };
  // The literals are split after \x7f because a hex escape takes in every hex digit that follows,
  // and A is one. Where no redefinition is expected the shown text is not used and is left empty.
  const Case cases[] = {
      {";c\x7f" "A", true, "A"},          // DEL ends a comment
      {";\"\x7f" "A", false, ""},         // ... but not after a quote inside the comment
      {"*A", false, ""},                  // a star in the first column makes a comment line
      {"A*", false, ""},                  // another label
      {"\"A;B\"", false, ""},             // the semicolon inside quotes stays
      {"A:", true, "A:"},                 // a trailing colon is not part of the label
      {"A#", true, "A#"},
      {"A ;x\x7f;y", true, "A "},         // a second comment after DEL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    auto result = assemble(std::string("A\n") + c.second + "\n");
    if (c.redefines) {
      EXPECT_EQ(errorBlock(c.shown, "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, result.out);
    } else {
      EXPECT_EQ(STATS, result.out);
    }
  }
}

// The redefinition alone would prove little, since two lines cut at the semicolon would also match
// each other. The full text in the error block is what shows that nothing was cut.
TEST(Reader, SemicolonInsideQuotesIsKept) {
  auto result = assemble("\"A;B\"\n\"A;B\"\n");
  EXPECT_EQ(errorBlock("\"A;B\"", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, result.out);
}

TEST(Reader, LastLineWithoutLineEndIsAssembled) {
  EXPECT_EQ(errorBlock("A", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, assemble("A\nA").out);
  EXPECT_EQ(STATS, assemble("").out);
  // In the main file, before a Ctrl-Z and in an include file; the line
  // numbers go on as for any line, and a DOS line end is the same.
  struct Case {
    const char* what;
    std::string source;
    std::map<std::string, std::string> files;
    const char* bytes;
  };
  // In the Ctrl-Z case the missing EA shows that the NOP behind it is never read. In the include
  // case the EA at the end shows that the unfinished RTS line is not joined to the including
  // file's next line. The second case ends in a CR without LF.
  const Case cases[] = {
      {"main file", "\tORG\t$C000\n\tLDA\t#1\n\tRTS", {}, "A9 01 60"},
      {"CR LF lines", "\tLDA\t#1\r\n\tRTS\r", {}, "A9 01 60"},
      {"before Ctrl-Z", std::string("\tLDA\t#1\n\tRTS\x1a\tNOP\n"), {}, "A9 01 60"},
      {"include file", "\tINCLUDE\tinc.asm\n\tNOP\n", {{"inc.asm", "\tLDA\t#1\n\tRTS"}}, "A9 01 60 EA"},
      {"comment", "\tRTS\n; no line end", {}, "60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = assemble(c.source, {}, c.files);
    EXPECT_EQ(c.bytes, hexBytes(result.object));
    EXPECT_EQ(0, result.status) << result.out;
  }
  // The operand 300 does not fit in a byte, and is there only to force an error block that prints
  // the number of the unfinished line.
  auto numbered = assemble("\tNOP\n\tLDA\t#300");
  EXPECT_NE(std::string::npos, numbered.out.find("In line 2 of file prog.ASM")) << numbered.out;
}

TEST(Reader, CtrlZAndCarriageReturnsFollowDosTextMode) {
  // The A behind the Ctrl-Z would be a redefinition if it were read, so the bare summary proves
  // that reading stopped there.
  EXPECT_EQ(STATS, assemble("A\r\n\x1a" "A\n").out);
  auto result = assemble("A\r\nA\r\n");
  EXPECT_EQ(errorBlock("A", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, result.out);
}

TEST(Reader, NulByteEndsTheLine) {
  std::string source = "A\nA";
  // Appended as a single character because a string built from a literal would end at the zero
  // byte. The line then holds A, zero, B, and is taken as plain A.
  source += '\0';
  source += "B\n";
  auto result = assemble(source);
  EXPECT_EQ(errorBlock("A", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, result.out);
}

TEST(Reader, EofOperationEndsTheFileAndItsLabelIsNotDefined) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "A\nB eof\nC\n";
  auto result = runKarvelo(fake, {"prog", "NUL", "s"});
  EXPECT_EQ(std::string::npos, result.files["s.SYM"].find("B\t"));
  EXPECT_EQ(std::string::npos, result.files["s.SYM"].find("C\t"));
  // Guards the two checks above, which would also pass if the symbol file were missing or empty.
  EXPECT_NE(std::string::npos, result.files["s.SYM"].find("A\t"));
}

TEST(Reader, OnlyEofInEitherCaseEndsTheFileAlsoInAFalseBranch) {
  // Every byte that leaves the line whole, in each place of the name.
  for (size_t place = 0; place < 3; ++place) {
    for (int c = 0x21; c < 0x100; ++c) {
      // These three bytes change how the line itself is read, as comment, quote or DEL, so they
      // would not test the comparison of the name.
      if (c == ';' || c == '"' || c == 0x7F) continue;
      std::string op = "EOF";
      op[place] = char(c);
      // True for both cases of the right letter only: at place 0, for E and e. Bytes above 127
      // must not be folded into a match.
      const bool ends = std::toupper(c) == "EOF"[place];
      SCOPED_TRACE(op);
      // (A name that is no EOF may be an instruction, such as EOR.)
      EXPECT_EQ(ends, !hexBytes(assemble(" DB 1\n " + op + "\n DB 2\n").object).ends_with("02"));
      // Skipped lines emit nothing, so the exact bytes can be compared here. An EOF inside the
      // false branch hides the ENDIF and the DB 2 behind it, leaving only 01.
      EXPECT_EQ(ends ? "01" : "01 02", hexBytes(assemble(" DB 1\n IF 0\n " + op + "\n ENDIF\n DB 2\n").object));
    }
  }
}

TEST(Include, NestedFilesReturnInOrderWithTheirOwnNamesAndLineNumbers) {
  auto result = assemble(
      "M1\n\tINCLUDE a.inc\nM1\n", {},
      {{"a.inc", "A1\n\tINCLUDE b.inc\nA1\n"}, {"b.inc", "B1\nB1\n"}});
  EXPECT_EQ(errorBlock("B1", "Redefined label", 2, 512, "b.inc") + errorBlock("A1", "Redefined label", 3, 512, "a.inc") +
                errorBlock("M1", "Redefined label", 3) + "3 ERRORS WERE REPORTED\n" + STATS,
            result.out);
}

TEST(Include, MissingFileIsReportedAndTheIncludingFileGoesOn) {
  auto result = assemble("\tINCLUDE \"x.inc\"\nA\nA\n", {"-v"});
  EXPECT_EQ("Opening include file \"x.inc\"\n" + errorBlock("\tINCLUDE \"x.inc\"", "File not found", 0, 512, "\"x.inc\"") +
                "*** \"x.inc\"\nClosing include file \"x.inc\"\n" + errorBlock("A", "Redefined label", 3) +
                "Fixing forward references ... Done\n2 ERRORS WERE REPORTED\n" + STATS,
            result.out);
}

TEST(Include, IncludingFileThatCannotBeReopenedStopsTheRun) {
  // A file system in which the main file can be opened only once.
  struct OnceOnly : testing_support::FakeFileSystem {
    int opens = 0;
    std::unique_ptr<platform::InputFile> openRead(const std::string& name) override {
      // The main file is opened again on return from an include file, and that second opening
      // fails here. The comparison uses the derived name prog.ASM, not the stored prog.asm, and
      // the counter moves only for that name, so a.inc opens normally.
      if (name == "prog.ASM" && opens++ > 0) return nullptr;
      return FakeFileSystem::openRead(name);
    }
  } files;
  files.files["prog.asm"] = "\tINCLUDE a.inc\n";
  files.files["a.inc"] = "";
  testing_support::FakeConsole console;
  testing_support::FakeCommandRunner commands;
  testing_support::FakeSystemInfo system;
  testing_support::StringOutput out;
  // The platform is put together by hand so that the run uses this file system. The abort leaves
  // neither a summary nor an object file.
  int status = karvelo::karveloMain({"prog"}, out, platform::Platform{files, console, commands, system});
  EXPECT_EQ("*** Cannot reopen file prog.ASM ***\n", out.str());
  EXPECT_EQ(1, status);
  EXPECT_EQ(0u, files.files.count("prog.OBJ"));
}

TEST(Include, LocalLabelsBelongToTheirFile) {
  // !x of the main file is not visible in the include file and vice versa:
  // defining it again on either side is no redefinition.
  auto result = assemble("!x\n\tINCLUDE a.inc\n!y\n", {}, {{"a.inc", "!x\n!y\n"}});
  EXPECT_EQ(STATS, result.out);
}

TEST(Scopes, LocalLabelsLiveFromOneGlobalLabelToTheNext) {
  EXPECT_EQ(STATS, assemble("!x\nG\n!x\n").out);
  EXPECT_EQ(errorBlock("!x", "Redefined label", 2) + "1 ERROR WAS REPORTED\n" + STATS, assemble("!x\n!x\n").out);
  // A failed global definition ends the local scope all the same.
  EXPECT_EQ(errorBlock("G", "Redefined label", 3) + "1 ERROR WAS REPORTED\n" + STATS,
            assemble("G\n!x\nG\n!x\n").out);
}

// The error blocks show the spelling of the failing line, the symbol file that of the first
// definition. A predefined label such as __6502__ counts as already defined. Position 0 means that
// the symbol file starts with the Loop entry.
TEST(Scopes, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "Loop\nLOOP\n__6502__\n";
  auto result = runKarvelo(fake, {"prog", "NUL", "s"});
  EXPECT_EQ(errorBlock("LOOP", "Redefined label", 2) + errorBlock("__6502__", "Redefined label", 3) +
                "2 ERRORS WERE REPORTED\n" + STATS,
            result.out);
  EXPECT_EQ(0u, result.files["s.SYM"].find("Loop\tequ\t  512\r\n"));
}

}  // namespace

namespace {

TEST(Scopes, NamesMatchWithoutRegardToCaseAtEveryLength) {
  // Names of every length up to 40, defined in one case and used in another;
  // bytes above 127 must match exactly.
  std::string source;
  std::string expected;
  for (int length = 1; length <= 40; ++length) {
    std::string name;
    // Steps of 7 through the 26 letters give varied names: length 2 gives "cj", which is set to 2
    // and used as CJ, so the byte 02 is expected. Each byte therefore tells which length failed.
    for (int i = 0; i < length; ++i) name += char('a' + (i * 7 + length) % 26);
    std::string upper = name;
    for (char& c : upper) c = char(c - 'a' + 'A');
    source += name + "\tEQU\t" + std::to_string(length) + "\n\tDB\t" + upper + "\n";
    expected += testing_support::hexBytes(std::string(1, char(length))) + " ";
  }
  // The bytes E9 and C9 differ in the same bit as a lower- and upper-case letter, so a comparison
  // that ignored that bit everywhere would wrongly match. The unresolved name leaves a 00 in the
  // object.
  source += "\xe9t\xe9\tEQU\t1\n\tDB\t\xc9T\xc9\n";  // no folding above 127: a forward reference
  auto result = assemble(source);
  expected.pop_back();
  EXPECT_EQ(expected + " 00", testing_support::hexBytes(result.object));
  EXPECT_NE(std::string::npos, result.out.find("*** Label not found"));
}

}  // namespace

namespace {

// The five-character width is a minimum: -1 is padded, while 100000 and -123456 are written in
// full and not reduced to 16 bits.
TEST(Completion, SymbolFileChainOrderWithNegativeAndWideValues) {
  FakePlatform fake;
  // AB and BA share a chain: the later definition comes first.
  fake.files.files["prog.asm"] = "AB\tEQU\t-1\nBA\tEQU\t100000\nZ\tEQU\t-123456\n";
  auto result = runKarvelo(fake, {"prog", "NUL", "s"});
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_EQ(
      "Z\tequ\t-123456\r\nBA\tequ\t100000\r\nAB\tequ\t   -1\r\n__6502__\tequ\t    1\r\n__MSDOS__\tequ\t    1\r\n"
      "__KARVELO__\tequ\t    1\r\n",
      result.files["s.SYM"]);
}

TEST(Dispatch, DefinitionsStoreUpperCasedOperationsAndMacroNamesAsWritten) {
  // The stored lines show in the error blocks of their expansion: the
  // instruction was upper-cased when it was stored, the call of another
  // macro keeps its spelling.
  auto result = assemble(
      "inner\tMACRO\n\tENDM\n"
      "outer\tMACRO\n\tlda\t#256\n\tinner\t@@5\n\tENDM\n"
      "\touter\n");
  EXPECT_EQ(errorBlock("\tLDA\t#256", "Argument is the wrong size", 7) + "*** (256) for LDA#\n" +
                errorBlock("\tinner\t", "Macro does not have enough parameters", 7, 514) +
                "*** 5 needed when only 0 available\n" + errors(2) + testing_support::stats(2),
            result.out);
}

// One macro takes the name of a directive, the other that of an instruction, and the second is
// called in another case. With the macros the bytes are NOP and BRK; the built-in meanings would
// give 01 60.
TEST(Dispatch, MacrosComeBeforeDirectivesAndInstructions) {
  auto result = assemble(
      "DB\tMACRO\n\tNOP\n\tENDM\n"
      "rts\tMACRO\n\tBRK\n\tENDM\n"
      "\tDB\t1\n\tRTS\n");
  EXPECT_EQ("EA 00", testing_support::hexBytes(result.object));
}

}  // namespace
