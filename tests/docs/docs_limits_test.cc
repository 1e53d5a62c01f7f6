// docs/limits.md: every row of its tables is checked here against the built
// programs, or by a test elsewhere that this file names. The first test ties
// the document to the tests: a row without a test, or a test named here that
// does not exist, fails it.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::RunResult;
using testing_support::writeFileBytes;

namespace {

const fs::path SOURCE = fs::path(SOURCE_DIR);

// The tests behind each row, by the document's section and the row's first
// cell.
const std::map<std::string, std::vector<std::string>> ROW_TESTS = {
    {"karvelo|Very long lines", {"KarveloLimits.VeryLongLinesAreKeptWhole"}},
    {"karvelo|Very long names", {"KarveloLimits.VeryLongNamesAreKeptWhole"}},
    {"karvelo|Long expressions", {"KarveloLimits.ExpressionsNest500Deep"}},
    {"karvelo|A last line without a line end", {"KarveloLimits.ALastLineWithoutALineEndIsAssembled"}},
    {"karvelo|Output beyond the image", {"KarveloLimits.OutputBeyondTheImage"}},
    {"karvelo|Deep include nesting", {"KarveloLimits.DeepIncludeNestingIgnoresTheOpenFileLimit"}},
    {"karvelo|A source file that includes itself", {"KarveloLimits.ASourceThatIncludesItselfStopsAtTheBudget"}},
    {"karvelo|Many macros", {"KarveloLimits.AFullMacroTable"}},
    {"karvelo|A macro that calls itself",
     {"KarveloLimits.MacroCallsNest32767Deep", "AssemblerRobustness.MacroLineGrowthStopsAtTheMemoryLimit"}},
    {"karvelo|DO loops and REPEAT",
     {"KarveloLimits.DoAndRepeatCounts", "KarveloLimits.OpenLoopsNestUntilTheBudgetRunsOut"}},
    {"karvelo|More than 65,535 lines in one file", {"KarveloLimits.LineNumbersCountIn16Bits"}},
    {"karvelo|Binary garbage as a source", {"KarveloLimits.BinaryGarbageAsASource"}},
    {"karvelo|NUL bytes in a source", {"KarveloLimits.ANulEndsItsLine"}},
    {"karvelo|Missing source file", {"KarveloLimits.SourcesThatCannotBeRead"}},
    {"karvelo|Unreadable source file", {"KarveloLimits.SourcesThatCannotBeRead"}},
    {"karvelo|A FIFO, a directory or a device as a source", {"KarveloLimits.SourcesThatCannotBeRead"}},
    {"karvelo|Missing or unreadable include file", {"KarveloLimits.IncludeFilesThatCannotBeRead"}},
    {"karvelo|Missing INCBIN file", {"KarveloLimits.IncbinFilesThatCannotBeRead"}},
    {"karvelo|Unreadable INCBIN file", {"KarveloLimits.IncbinFilesThatCannotBeRead"}},
    {"karvelo|Unwritable object file", {"KarveloLimits.UnwritableOutputFiles"}},
    {"karvelo|Unwritable symbol file", {"KarveloLimits.UnwritableOutputFiles"}},
    {"karvelo|Unwritable DUMP file", {"KarveloLimits.UnwritableOutputFiles"}},
    {"karvelo|An output file that cannot be written whole",
     {"FullDisk.OldOutputFilesAreKeptAndTheRunFails", "FullDisk.TheSymbolFileIsReportedAndCounted"}},
    {"karvelo|Standard output that cannot be written",
     {"StandardOutput.ALostWriteFailsEveryProgram", "ProgramLimits.ALostWriteToStandardOutputIsReported"}},
    {"karvelo|Standard input closed or at its end, ASK", {"KarveloLimits.ClosedOrEmptyStandardInput"}},
    {"karvelo|Standard input closed or at its end, QUERY", {"KarveloLimits.ClosedOrEmptyStandardInput"}},
    {"delovan|8,000 labels", {"DelovanLimits.EightThousandLabels"}},
    {"delovan|An image longer than 64 KB", {"DelovanLimits.AnImageLongerThan64K"}},
    {"delovan|Binary garbage as an image", {"DelovanLimits.BinaryGarbageAsAnImage"}},
    {"delovan|startloc and dataloc", {"DelovanLimits.StartlocAndDataloc"}},
    {"delovan|Missing or unreadable input", {"DelovanLimits.InputThatCannotBeRead"}},
    {"delovan|Unwritable listing", {"DelovanLimits.UnwritableListing"}},
    {"delovan|A listing that cannot be written whole", {"FullDisk.OldOutputFilesAreKeptAndTheRunFails"}},
    {"delovan|Standard output that cannot be written",
     {"StandardOutput.ALostWriteFailsEveryProgram", "ProgramLimits.ALostWriteToStandardOutputIsReported"}},
    {"pembrix|Truncated BASIC file", {"PembrixLimits.TruncatedFiles"}},
    {"pembrix|Very long BASIC lines", {"PembrixLimits.VeryLongLines"}},
    {"pembrix|Binary garbage", {"PembrixLimits.BinaryGarbage"}},
    {"pembrix|No matching file", {"PembrixLimits.NoMatchingFile"}},
    {"pembrix|Unreadable file", {"PembrixLimits.UnreadableFile"}},
    {"pembrix|Standard output that cannot be written",
     {"StandardOutput.ALostWriteFailsEveryProgram", "ProgramLimits.ALostWriteToStandardOutputIsReported"}},
    {"pembrix|Output", {"PembrixLimits.WritesNoFiles"}},
};

// The rows of docs/limits.md as "section|first cell".
std::vector<std::string> documentRows() {
  std::vector<std::string> rows;
  std::istringstream doc(readFileBytes(SOURCE / "docs" / "limits.md"));
  std::string line, section;
  const std::regex heading("## (\\S+)");
  const std::regex row("\\| ([^|]+?) \\| .*\\|");
  while (std::getline(doc, line)) {
    std::smatch m;
    if (std::regex_match(line, m, heading)) {
      section = m[1];
    } else if (std::regex_match(line, m, row) && m[1] != "Situation" && m[1] != "---") {
      rows.push_back(section + "|" + m[1].str());
    }
  }
  return rows;
}

// The text of every test source below tests/.
std::string allTestSources() {
  std::string text;
  for (const auto& entry : fs::recursive_directory_iterator(SOURCE / "tests")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.size() > 8 && name.ends_with("_test.cc")) {
      text += readFileBytes(entry.path());
    }
  }
  return text;
}

TEST(Limits, EveryRowOfTheDocumentHasATest) {
  const std::vector<std::string> rows = documentRows();
  ASSERT_FALSE(rows.empty());
  const std::string sources = allTestSources();
  std::set<std::string> seen;
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(seen.insert(row).second) << "a row given twice";
    auto tests = ROW_TESTS.find(row);
    if (tests == ROW_TESTS.end()) {
      ADD_FAILURE() << "no test named for this row";
      continue;
    }
    for (const std::string& test : tests->second) {
      const std::string suite = test.substr(0, test.find('.'));
      const std::string name = test.substr(test.find('.') + 1);
      const std::regex definition("TEST(_F|_P)?\\(" + suite + ",\\s*" + name + "\\)");
      EXPECT_TRUE(std::regex_search(sources, definition)) << test << " does not exist";
    }
  }
  for (const auto& [row, tests] : ROW_TESTS) {
    EXPECT_TRUE(seen.count(row)) << row << " is not a row of the document";
  }
}

// A scratch folder that any user may write, so that a test can run a
// program as another user where permissions alone cannot make a file
// unreadable (for root).
class ProgramLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    ASSERT_FALSE(dir_.empty());
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& bytes) { writeFileBytes(dir_ / name, bytes); }
  std::string read(const std::string& name) const { return readFileBytes(dir_ / name); }
  bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(dir_ / name)); }

  RunResult run(const std::string& binary, const std::vector<std::string>& args, const std::string& in = "") {
    return testing_support::runProgram(binary, args, dir_, in, 120);
  }
  // Runs a shell command line in the scratch folder.
  RunResult shell(const std::string& command) { return run("/bin/sh", {"-c", command}); }

  // A file that the program cannot open for reading. Root may read any file,
  // so for root the program is run as the user nobody (see runAsReader).
  void writeUnreadable(const std::string& name, const std::string& bytes) {
    write(name, bytes);
    fs::permissions(dir_ / name, fs::perms::none);
  }
  // Runs binary as a user that the permissions of writeUnreadable stop.
  RunResult runAsReader(const std::string& binary, const std::vector<std::string>& args) {
    if (::geteuid() != 0) return run(binary, args);
    std::vector<std::string> all = {"-c", "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"", "sh",
                                    binary};
    all.insert(all.end(), args.begin(), args.end());
    return run("/bin/sh", all);
  }

  // The names in the scratch folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir_;
};

using KarveloLimits = ProgramLimits;
using DelovanLimits = ProgramLimits;
using PembrixLimits = ProgramLimits;

#define NEED_OTHER_USER()                    \
  do {                                       \
    if (::geteuid() == 0) NEED_TOOL("setpriv"); \
  } while (0)

// Bytes from a fixed pseudo-random sequence, none of them a Ctrl-Z.
std::string garbage(size_t size, uint32_t seed) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    char c = char(seed >> 23);
    bytes += c == '\x1A' ? '\x1B' : c;
  }
  return bytes;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// karvelo

TEST_F(KarveloLimits, VeryLongLinesAreKeptWhole) {
  const std::string tail = repeated("+0", 150000);
  write("long.asm", "\tDB 1" + tail + " ; a comment\n\tLDA #300" + tail + "\n");
  RunResult r = run(KARVELO_BIN, {"long.asm", "long.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(std::string("\x01\xA9\x2C"), read("long.bin"));
  EXPECT_NE(std::string::npos, r.out.find("*** \tLDA #300" + tail + "\n*** Argument is the wrong size \n"));
}

TEST_F(KarveloLimits, VeryLongNamesAreKeptWhole) {
  const std::string name(5000, 'L');
  const std::string other = name.substr(1) + "M";  // as long, and only the last letter differs
  write("names.asm", name + "\tLDA " + name + "\n" + other + "\tJMP " + other + "\n");
  RunResult r = run(KARVELO_BIN, {"names.asm", "names.bin", "names"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(std::string("\xAD\x00\x02\x4C\x03\x02", 6), read("names.bin"));
  const std::string symbols = read("names.SYM");
  EXPECT_NE(std::string::npos, symbols.find(name + "\tequ\t")) << symbols.substr(0, 100);
  EXPECT_NE(std::string::npos, symbols.find(other + "\tequ\t"));
}

TEST_F(KarveloLimits, ExpressionsNest500Deep) {
  struct Case {
    std::string line;
    std::string bytes;
    size_t errors;
  };
  const std::string one(1, '\x01'), zero(1, '\0');
  const Case cases[] = {
      {"\tDB " + repeated("(", 500) + "1" + repeated(")", 500), one, 0},
      {"\tDB " + repeated("(", 501) + "1" + repeated(")", 501), zero, 1},
      {"\tDB " + repeated("-", 500) + "1", one, 0},
      {"\tDB " + repeated("-", 501) + "1", zero, 1},
      {"\tDB " + repeated("-(", 250) + "1" + repeated(")", 250), one, 0},
      {"\tDB " + repeated("-(", 251) + "1" + repeated(")", 251), zero, 1},
      {"\tDB " + repeated("1=", 500) + "1", one, 0},
      {"\tDB " + repeated("1=", 501) + "1", zero, 1},
      // Any length: 100,000 terms, whose sum DW takes in 16 bits.
      {"\tDW 0" + repeated("+1", 100000), "\xA0\x86", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 20) + " ... " + std::to_string(c.line.size()) + " characters");
    write("e.asm", c.line + "\n");
    RunResult r = run(KARVELO_BIN, {"e.asm", "e.bin"});
    EXPECT_EQ(c.errors, count(r.out, "*** Error in expression \n"));
    // The rest of the operand is dropped: nothing else is reported.
    EXPECT_EQ(c.errors, count(r.out, "\n*** In line"));
    EXPECT_EQ(c.bytes, read("e.bin"));
  }
}

TEST_F(KarveloLimits, ALastLineWithoutALineEndIsAssembled) {
  write("prog.asm", "\tORG\t$C000\n\tINCLUDE\tinc.asm\n\tLDA\t#1\n\tRTS");
  write("inc.asm", "\tNOP\n\tNOP");
  RunResult r = run(KARVELO_BIN, {"prog.asm", "prog.bin"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(std::string("\xEA\xEA\xA9\x01\x60"), read("prog.bin"));
}

TEST_F(KarveloLimits, OutputBeyondTheImage) {
  const std::string outside = "*** Output outside the memory image $0200-$FFFF ***\n";
  // Plain output: the bytes are appended whatever ORG says.
  write("plain.asm", "\tDS 65000\n\tDB " + repeated("1,", 23) + "2,3,4,5\n\tDB 6\n");
  RunResult r = run(KARVELO_BIN, {"plain.asm", "plain.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(1u, count(r.out, outside));
  EXPECT_NE(std::string::npos, r.out.find("1 ERROR WAS REPORTED\n")) << r.out;
  std::string image = read("plain.bin");
  ASSERT_EQ(65024u, image.size());
  EXPECT_EQ(std::string("\x01\x02", 2), image.substr(65022));
  // A core dump: ORG moves where the bytes go.
  write("core.asm", "\tORG $FFFE\n\tDB 1,2,3,4\n");
  r = run(KARVELO_BIN, {"-c", "core.asm", "core.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(1u, count(r.out, outside));
  image = read("core.bin");
  ASSERT_EQ(65024u, image.size());
  EXPECT_EQ(std::string("\x00\x01\x02", 3), image.substr(65021));
  // INCBIN stops below $FFFF without a message.
  write("data.bin", std::string(1000, 'D'));
  write("incbin.asm", "\tORG $FF00\n\tINCBIN data.bin\nEND\tDW END\n");
  r = run(KARVELO_BIN, {"incbin.asm", "incbin.bin"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(std::string(255, 'D') + "\xFF\xFF", read("incbin.bin"));
}

TEST_F(KarveloLimits, DeepIncludeNestingIgnoresTheOpenFileLimit) {
  const int depth = 5000;
  for (int i = 0; i < depth; ++i) {
    std::string text = i + 1 < depth ? "\tINCLUDE f" + std::to_string(i + 1) + ".asm\n" : "";
    write("f" + std::to_string(i) + ".asm", text + "\tDB " + std::to_string(i % 256) + "\n");
  }
  RunResult r = shell("ulimit -n 20 && exec " KARVELO_BIN " f0.asm out.bin");
  EXPECT_EQ(0, r.status) << r.out.substr(0, 1000);
  const std::string out = read("out.bin");
  ASSERT_EQ(size_t(depth), out.size());
  EXPECT_EQ('\x87', out[0]);  // the innermost file's byte comes first: 4999 % 256
  EXPECT_EQ('\x00', out[depth - 1]);
}

TEST_F(KarveloLimits, ASourceThatIncludesItselfStopsAtTheBudget) {
  write("self.asm", "\tDB 1\n\tINCLUDE self.asm\n");
  RunResult r = run(KARVELO_BIN, {"-v", "self.asm", "self.bin"});
  EXPECT_EQ(1, r.status);
  const size_t levels = count(r.out, "Opening include file self.asm\n");
  EXPECT_GT(levels, 250000u);
  EXPECT_LT(levels, 270000u);
  EXPECT_EQ(1u, count(r.out, "*** Output outside the memory image $0200-$FFFF ***\n"));
  EXPECT_TRUE(r.out.ends_with("Opening include file self.asm\n"
                              "*** Out of memory - Local labels for INCLUDE ***\n"
                              "*** Program aborted ***\n"))
      << r.out.substr(r.out.size() - std::min(r.out.size(), size_t(300)));
  EXPECT_FALSE(exists("self.bin"));
}

TEST_F(KarveloLimits, AFullMacroTable) {
  std::string source;
  for (int i = 0; i < 997; ++i) source += "M" + std::to_string(i) + "\tMACRO\n\tNOP\n\tENDM\n";
  for (int i = 0; i < 997; ++i) source += "\tM" + std::to_string(i) + "\n";
  write("mac.asm", source);
  RunResult r = run(KARVELO_BIN, {"mac.asm", "mac.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(std::string(996, '\xEA'), read("mac.bin"));
  const std::string defined =
      "\n*** M995\tMACRO\n*** Macro table full \n*** In line 2986 of file mac.asm at location 512\n"
      "\n*** \tNOP\n*** SYSTEM ERROR \n*** In line 2987 of file mac.asm at location 512\n";
  EXPECT_NE(std::string::npos, r.out.find(defined)) << r.out;
  const std::string used = "\n*** \tM995\n*** Macro table full \n*** In line 3987 of file mac.asm at location 1507\n*** M995\n";
  EXPECT_NE(std::string::npos, r.out.find(used + used +
                                          "\n*** \tM995\n*** Operand is not a command \n"
                                          "*** In line 3987 of file mac.asm at location 1507\n*** (M995)\n"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("5 ERRORS WERE REPORTED\n"));
}

TEST_F(KarveloLimits, MacroCallsNest32767Deep) {
  write("rec.asm", "N = 0\nR\tMACRO\nN = N+1\n\tPRINT N\n\tR\n\tENDM\n\tR\n");
  RunResult r = run(KARVELO_BIN, {"rec.asm", "rec.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_TRUE(r.out.ends_with("\n32766\n32767\n*** Out of memory - Macro calls ***\n*** Program aborted ***\n"))
      << r.out.substr(r.out.size() - std::min(r.out.size(), size_t(200)));
  EXPECT_FALSE(exists("rec.bin"));
}

TEST_F(KarveloLimits, DoAndRepeatCounts) {
  struct Case {
    const char* what;
    std::string source;
    std::string bytes;
    const char* error;  // the one error block's message, or nothing
  };
  const Case cases[] = {
      {"DO 1000000000 is the forward marker", "\tDO 1000000000\n\tDB 1\n\tLOOP\n", "\x01",
       "Forward reference in DO..LOOP"},
      {"so is 99999998", "\tDO 99999998\n\tDB 1\n\tLOOP\n", "\x01", "Forward reference in DO..LOOP"},
      {"a label not yet defined", "\tDO LATER\n\tDB 1\n\tLOOP\nLATER\n", "\x01", "Forward reference in DO..LOOP"},
      {"no count", "\tDO\n\tDB 1\n\tLOOP\n", "\x01", nullptr},
      {"a count below 1", "\tDO -5\n\tDB 1\n\tLOOP\n", "\x01", nullptr},
      {"DO 70000 runs 70,000 passes", "N = 0\n\tDO 70000\nN = N+1\n\tLOOP\n\tDB N/1000,N-69999\n", "\x46\x01",
       nullptr},
      // Each ORG moves the location counter on by one.
      {"REPEAT 70000 executes 70,000 times", "\tREPEAT 70000\n\tORG *+1\n\tDW *-512\n\tDB (*-512)/65536\n",
       "\x70\x11\x01", nullptr},
      {"REPEAT 0", "\tREPEAT 0\n\tDB 1\n\tDB 2\n", "\x02", nullptr},
      {"REPEAT -3", "\tREPEAT -3\n\tDB 1\n\tDB 2\n", "\x02", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("loop.asm", c.source);
    RunResult r = run(KARVELO_BIN, {"loop.asm", "loop.bin"});
    EXPECT_EQ(c.error ? 1 : 0, r.status) << r.out;
    if (c.error) {
      EXPECT_NE(std::string::npos, r.out.find("*** " + std::string(c.error) + " \n")) << r.out;
    }
    EXPECT_EQ(c.bytes, read("loop.bin"));
  }
}

TEST_F(KarveloLimits, OpenLoopsNestUntilTheBudgetRunsOut) {
  write("loops.asm", repeated("\tDO\n", 400000));
  RunResult r = run(KARVELO_BIN, {"loops.asm", "loops.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("*** Out of memory - Local labels for DO..LOOP/UNTIL ***\n*** Program aborted ***\n", r.out);
  EXPECT_FALSE(exists("loops.bin"));
}

TEST_F(KarveloLimits, LineNumbersCountIn16Bits) {
  write("many.asm", repeated(";\n", 70000) + "\tLDA #300\n");
  RunResult r = run(KARVELO_BIN, {"many.asm", "NUL"});
  EXPECT_NE(std::string::npos, r.out.find("*** In line 4465 of file many.asm at location 512\n")) << r.out;
}

TEST_F(KarveloLimits, BinaryGarbageAsASource) {
  // Carriage returns are dropped; a Ctrl-Z ends the file.
  write("cr.asm", "\tNOP\r\n\tLDA #1\r\r\n\x1A\tLDA #300\n");
  RunResult r = run(KARVELO_BIN, {"cr.asm", "cr.bin"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(std::string("\xEA\xA9\x01"), read("cr.bin"));
  // High bytes and control characters are unknown characters.
  write("high.asm", "\tLDA #\x81\n\tDB \x01\n");
  r = run(KARVELO_BIN, {"high.asm", "NUL"});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.out.find("*** Unknown character \n*** In line 1 of file high.asm"));
  EXPECT_NE(std::string::npos, r.out.find("*** #129 (\x81)\n"));
  EXPECT_NE(std::string::npos, r.out.find("*** Unknown character \n*** In line 2 of file high.asm"));
  // Whatever else, the garbage is counted as errors.
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    write("garbage.asm", garbage(20000, seed));
    r = run(KARVELO_BIN, {"garbage.asm", "NUL"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find(" WERE REPORTED\n"));
  }
}

TEST_F(KarveloLimits, ANulEndsItsLine) {
  write("zero.asm", std::string("\tDB 1\0garbage\n\0\tDB 2\n\tDB \"a\0b\",3\n\tDB 4\n", 38));
  RunResult r = run(KARVELO_BIN, {"zero.asm", "zero.bin"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(std::string("\x01\x61\x04"), read("zero.bin"));
}

TEST_F(KarveloLimits, SourcesThatCannotBeRead) {
  NEED_OTHER_USER();
  writeUnreadable("locked.asm", "\tNOP\n");
  ASSERT_EQ(0, ::mkfifo((dir_ / "fifo.asm").c_str(), 0666));
  fs::create_directory(dir_ / "dir.asm");
  fs::create_symlink("/dev/zero", dir_ / "zero.asm");
  for (const char* name : {"missing.asm", "locked.asm", "fifo.asm", "dir.asm", "zero.asm"}) {
    SCOPED_TRACE(name);
    RunResult r = runAsReader(KARVELO_BIN, {name, "out.bin"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("*** Cannot read file " + std::string(name) + " ***\n", r.out);
    EXPECT_FALSE(exists("out.bin"));
  }
}

TEST_F(KarveloLimits, IncludeFilesThatCannotBeRead) {
  NEED_OTHER_USER();
  writeUnreadable("locked.inc", "\tNOP\n");
  ASSERT_EQ(0, ::mkfifo((dir_ / "fifo.inc").c_str(), 0666));
  fs::create_symlink("/dev/zero", dir_ / "zero.inc");
  std::string source, expected;
  int line = 0;
  for (const std::string name : {"missing.inc", "locked.inc", "fifo.inc", "zero.inc"}) {
    source += "\tINCLUDE " + name + "\n\tDB " + std::to_string(++line) + "\n";
    expected += "\n*** \tINCLUDE " + name + "\n*** File not found \n*** In line 0 of file " + name +
                " at location " + std::to_string(511 + line) + "\n*** " + name + "\n";
  }
  write("prog.asm", source);
  RunResult r = runAsReader(KARVELO_BIN, {"prog.asm", "prog.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(expected + "4 ERRORS WERE REPORTED\n", r.out.substr(0, r.out.find("Output:")));
  EXPECT_EQ(std::string("\x01\x02\x03\x04"), read("prog.bin"));
}

TEST_F(KarveloLimits, IncbinFilesThatCannotBeRead) {
  NEED_OTHER_USER();
  writeUnreadable("locked.bin", "ABCD");
  write("empty.bin", "");
  write("prog.asm", "\tINCBIN gone.bin\n\tINCBIN empty.bin\nA\tDB 1\n\tINCBIN locked.bin\nB\tDB 2\n\tDW A,B\n");
  RunResult r = runAsReader(KARVELO_BIN, {"prog.asm", "prog.bin"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "*** Cannot read binary file gone.bin ***\n"
      "*** Cannot read binary file empty.bin ***\n"
      "\n*** \tINCBIN locked.bin\n*** File not found \n*** In line 4 of file prog.asm at location 513\n"
      "*** locked.bin\n"
      "3 ERRORS WERE REPORTED\n",
      r.out.substr(0, r.out.find("Output:")));
  EXPECT_EQ(std::string("\x01\0\0\0\0\x02\x00\x02\x05\x02", 10), read("prog.bin"));
}

TEST_F(KarveloLimits, UnwritableOutputFiles) {
  write("prog.asm", "\tDB 1,2,3\n");
  write("dump.asm", "\tDB 1,2,3\n\tDUMP nodir/part.bin,$200,$202\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"prog.asm", "nodir/out.OBJ"}, "*** Cannot write to file nodir/out.OBJ ***\n"},
      {{"prog.asm", "NUL", "nodir/sym"}, "*** Cannot write symbols to file nodir/sym.SYM ***\n"},
      {{"dump.asm", "NUL"}, "*** Cannot write to file nodir/part.bin ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunResult r = run(KARVELO_BIN, c.args);
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.message)) << r.out;
  }
}

TEST_F(KarveloLimits, ClosedOrEmptyStandardInput) {
  write("ask.asm", "A\tASK \"Go on\"\n\tDB A\nQ\tQUERY \"Number\"\n\tPRINT Q\n");
  const std::string expected =
      "\"Go on\" (Y/N)?N\n\"Number\" ?\n"
      "\n*** Q\tQUERY \"Number\"\n*** Forward reference entered by user \n"
      "*** In line 3 of file ask.asm at location 513\n(FORWARD)\n1 ERROR WAS REPORTED\n";
  for (const char* redirect : {"<&-", "</dev/null"}) {
    SCOPED_TRACE(redirect);
    RunResult r = shell("exec " KARVELO_BIN " ask.asm ask.bin " + std::string(redirect));
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(expected, r.out.substr(0, r.out.find("Output:")));
    EXPECT_EQ(std::string(1, '\0'), read("ask.bin"));
  }
}

// All three programs

TEST_F(ProgramLimits, ALostWriteToStandardOutputIsReported) {
  write("prog.asm", "\tNOP\n");
  write("code.c64", std::string(16, '\xEA'));
  write("hello.c64", std::string("\x01\x08\x0A\x00\x99\x00\x00\x00", 8));
  const std::pair<std::string, std::string> commands[] = {
      {"karvelo", KARVELO_BIN " prog.asm"}, {"delovan", DELOVAN_BIN " code code 4096"},
      {"pembrix", PEMBRIX_BIN " hello.c64"}};
  for (const auto& [program, command] : commands) {
    SCOPED_TRACE(program);
    RunResult r = shell(command + " >/dev/full 2>err.txt");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(program + ": cannot write to standard output\n", read("err.txt"));
  }
}

// delovan

TEST_F(DelovanLimits, EightThousandLabels) {
  // 8,100 JSRs, each to itself: as many targets as instructions.
  std::string image;
  for (int i = 0; i < 8100; ++i) {
    const int target = 24576 + 3 * i;
    image += '\x20';
    image += char(target & 0xFF);
    image += char(target >> 8);
  }
  write("jsr.c64", image);
  RunResult r = run(DELOVAN_BIN, {"jsr.c64", "jsr.asm", "24576"});
  EXPECT_EQ(0, r.status) << r.out;
  const std::string listing = read("jsr.asm");
  EXPECT_EQ(8000u, count(listing, "\r\nLAB"));
  EXPECT_NE(std::string::npos, listing.find("\r\nLAB0\tJSR\tLAB0\r\n"));
  EXPECT_NE(std::string::npos, listing.find("\r\nLAB7999\tJSR\tLAB7999\r\n\tJSR\t$bdc0\r\n"));
  r = run(KARVELO_BIN, {"jsr.asm", "back.bin"});
  EXPECT_EQ(0, r.status) << r.out.substr(0, 1000);
  EXPECT_EQ(image, read("back.bin"));
}

TEST_F(DelovanLimits, AnImageLongerThan64K) {
  // JMP $0004 at startloc 0: position 4 gets a label, position 65,540 not.
  std::string image(70000, '\0');
  image.replace(0, 3, "\x4C\x04\x00", 3);
  write("big.c64", image);
  RunResult r = run(DELOVAN_BIN, {"big.c64", "big.asm", "0"});
  EXPECT_EQ(0, r.status) << r.out;
  const std::string listing = read("big.asm");
  EXPECT_EQ(1u, count(listing, "\r\nLAB"));
  EXPECT_EQ(65533u, count(listing, "\tBRK"));
  // Positions 65,536 to 69,999, after dataloc.
  EXPECT_EQ(4464u, count(listing, "\tDB\t$0\r\n"));
  EXPECT_EQ(1u, count(listing, "\tBRK\r\n\tDB\t$0\r\n"));
  EXPECT_TRUE(listing.ends_with("\tDB\t$0\r\n"));
}

TEST_F(DelovanLimits, BinaryGarbageAsAnImage) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    write("junk.c64", garbage(4096, seed) + "\x20\x01");  // a JSR cut off by the end
    RunResult r = run(DELOVAN_BIN, {"junk.c64", "junk.asm", "4096"});
    EXPECT_EQ(0, r.status) << r.out;
    const std::string listing = read("junk.asm");
    EXPECT_TRUE(listing.ends_with("\tDB\t$20\r\n\tDB\t$1\r\n")) << listing.substr(listing.size() - 60);
  }
}

TEST_F(DelovanLimits, StartlocAndDataloc) {
  write("code.c64", std::string(4, '\xEA'));
  struct Case {
    std::vector<std::string> numbers;
    const char* range;
  };
  const Case cases[] = {
      {{}, "from 24576 to 65535"},
      {{"$C000"}, "from 0 to 65535"},
      {{"0xC000", "$10"}, "from 0 to 0"},
      {{"4294967297", "70"}, "from 1 to 70"},
      {{"49152", "4294967295"}, "from 49152 to 65535"},  // -1: as if left out
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"code.c64", "code.asm"};
    args.insert(args.end(), c.numbers.begin(), c.numbers.end());
    SCOPED_TRACE(c.range);
    RunResult r = run(DELOVAN_BIN, args);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ("Disassembling code.c64 into code.asm " + std::string(c.range) + "\n", r.out.substr(0, r.out.find('\n') + 1));
  }
}

TEST_F(DelovanLimits, InputThatCannotBeRead) {
  NEED_OTHER_USER();
  writeUnreadable("locked.c64", "\xEA");
  ASSERT_EQ(0, ::mkfifo((dir_ / "fifo.c64").c_str(), 0666));
  fs::create_symlink("/dev/zero", dir_ / "zero.c64");
  for (const char* name : {"GAME.C64", "locked.c64", "fifo.c64", "zero.c64"}) {
    SCOPED_TRACE(name);
    RunResult r = runAsReader(DELOVAN_BIN, {name, "out.asm"});
    EXPECT_EQ(1, r.status);
    EXPECT_TRUE(r.out.ends_with("*** Cannot read from file " + std::string(name) + " ***\n")) << r.out;
    EXPECT_FALSE(exists("out.asm"));
  }
}

TEST_F(DelovanLimits, UnwritableListing) {
  write("code.c64", std::string(4, '\xEA'));
  RunResult r = run(DELOVAN_BIN, {"code.c64", "NODIR\\OUT.ASM"});
  EXPECT_EQ(1, r.status);
  EXPECT_TRUE(r.out.ends_with("*** Cannot write to file NODIR\\OUT.ASM ***\n")) << r.out;
}

// pembrix

// A BASIC program without its load address: each line a link, a line number,
// the tokens and a zero byte; two zero bytes end it.
std::string basicLine(int number, const std::string& tokens) {
  return std::string("\x01\x08", 2) + char(number & 0xFF) + char(number >> 8) + tokens + '\0';
}
const std::string BASIC_END("\0\0", 2);

TEST_F(PembrixLimits, TruncatedFiles) {
  const std::string program = basicLine(10, "\x99\"HELLO\"") + BASIC_END;
  write("a.prg", program.substr(0, 8));
  write("b.prg", "");
  write("c.prg", program);
  RunResult r = run(PEMBRIX_BIN, {"a.prg", "b.prg", "c.prg"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "\nFILE: A.PRG\n10 PRINT \"HE\n*** Premature end of file ***\n\n"
      "\nFILE: B.PRG\n\n*** Premature end of file ***\n\n"
      "\nFILE: C.PRG\n10 PRINT \"HELLO\"\n",
      r.out);
}

TEST_F(PembrixLimits, VeryLongLines) {
  write("long.prg", basicLine(10, std::string(60000, 'A')) + BASIC_END);
  RunResult r = run(PEMBRIX_BIN, {"long.prg"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("\nFILE: LONG.PRG\n10 " + std::string(60000, 'A') + "\n", r.out);
}

TEST_F(PembrixLimits, BinaryGarbage) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    write("junk.prg", garbage(3000, seed));
    RunResult r = run(PEMBRIX_BIN, {"junk.prg"});
    EXPECT_TRUE(r.out.starts_with("\nFILE: JUNK.PRG\n")) << r.out.substr(0, 100);
    // Random links do not end in two zero bytes before the file does.
    EXPECT_TRUE(r.out.ends_with("*** Premature end of file ***\n\n")) << r.out.substr(r.out.size() - 100);
    EXPECT_EQ(1, r.status);
  }
}

TEST_F(PembrixLimits, NoMatchingFile) {
  write("c.prg", basicLine(10, "\x99") + BASIC_END);
  RunResult r = run(PEMBRIX_BIN, {"nothing.prg", "c.prg"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("No files specified by nothing.prg\n\nFILE: C.PRG\n10 PRINT \n", r.out);
}

TEST_F(PembrixLimits, UnreadableFile) {
  NEED_OTHER_USER();
  writeUnreadable("locked.prg", basicLine(10, "\x99") + BASIC_END);
  write("c.prg", basicLine(20, "\x99") + BASIC_END);
  RunResult r = runAsReader(PEMBRIX_BIN, {"locked.prg", "c.prg"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("\nFILE: LOCKED.PRG\n*** Cannot read file locked.prg ***\n\nFILE: C.PRG\n20 PRINT \n", r.out);
}

TEST_F(PembrixLimits, WritesNoFiles) {
  write("c.prg", basicLine(10, "\x99") + BASIC_END);
  write("t.prg", "\x01");
  RunResult r = run(PEMBRIX_BIN, {"*.prg", "none*"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ((std::vector<std::string>{"c.prg", "t.prg"}), names());
}

}  // namespace
