// cbmfile run as a program on small fixtures: PRG files against karvelo's
// and delovan's own output, BASIC listings against pembrix, the VICE label
// file against a fixture, the README's workflow with Debian's cc1541 and
// cbmconvert, and the failures that must leave no file behind.

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

const fs::path SOURCE = fs::path(SOURCE_DIR);
const fs::path EXAMPLES = SOURCE / "examples";
const fs::path FIXTURES = SOURCE / "tests" / "cbmfile";

// Quotes a word for the shell.
std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Cbmfile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::makeScratchDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    std::string out;  // standard output and standard error together
    int status;
  };

  // Runs a shell command line in the scratch directory with the built
  // programs first on PATH.
  Result shell(const std::string& line) {
    const std::string bin = fs::path(CBMFILE_BIN).parent_path().string();
    auto run = testing_support::runProgram("/bin/sh", {"-c", "PATH=" + quoted(bin) + ":$PATH; " + line + " 2>&1"},
                                           dir_, "");
    return Result{run.out, run.status};
  }
  // cbmfile with these arguments.
  Result cbmfile(const std::vector<std::string>& args) {
    std::string line = "cbmfile";
    for (const std::string& arg : args) line += " " + quoted(arg);
    return shell(line);
  }
  Result karvelo(const std::string& args) { return shell("karvelo " + args); }

  std::string file(const std::string& name) { return readFileBytes(dir_ / name); }
  void put(const std::string& name, const std::string& bytes) { writeFileBytes(dir_ / name, bytes); }
  void copyExample(const std::string& name) { fs::copy_file(EXAMPLES / name, dir_ / name); }

  fs::path dir_;
};

TEST_F(Cbmfile, PrgAndStripAgainstKarveloAndDelovan) {
  copyExample("border.asm");
  // border.asm writes its own load address; without that line it is a
  // plain object of the same program.
  std::string source = file("border.asm");
  const std::string header = "        DW      $0801           ; load address\n";
  ASSERT_NE(std::string::npos, source.find(header));
  put("plain.asm", source.replace(source.find(header), header.size(), ""));
  ASSERT_EQ(0, karvelo("border.asm border.prg").status);
  ASSERT_EQ(0, karvelo("plain.asm plain.obj").status);
  ASSERT_EQ(file("border.prg").substr(2), file("plain.obj"));

  for (const char* address : {"$0801", "0x0801", "2049"}) {
    SCOPED_TRACE(address);
    Result made = cbmfile({"prg", address, "plain.obj", "made.prg"});
    EXPECT_EQ(0, made.status) << made.out;
    EXPECT_EQ("made.prg: load address $0801 (2049), 18 bytes after it\n", made.out);
    EXPECT_EQ(file("border.prg"), file("made.prg"));
  }
  ASSERT_EQ(0, cbmfile({"prg", "2049", "plain.obj"}).status);
  EXPECT_EQ(file("border.prg"), file("plain.prg"));

  Result strip = cbmfile({"strip", "border.prg"});
  ASSERT_EQ(0, strip.status) << strip.out;
  EXPECT_EQ("border.prg: load address $0801 (2049), 18 bytes written to border.C64\n"
            "delovan border.C64 border.ASM 2049\n",
            strip.out);
  EXPECT_EQ(file("plain.obj"), file("border.C64"));
  // The printed line, run as it stands, disassembles at the right place:
  // its listing assembles to the same bytes.
  ASSERT_EQ(0, shell(strip.out.substr(strip.out.find('\n') + 1)).status);
  EXPECT_NE(std::string::npos, file("border.ASM").find("\tORG\t$801\r\n"));
  ASSERT_EQ(0, karvelo("border.ASM again.obj").status);
  EXPECT_EQ(file("plain.obj"), file("again.obj"));
}

TEST_F(Cbmfile, StripNamesTheFilesSoThatDelovanKeepsThem) {
  copyExample("border.asm");
  ASSERT_EQ(0, karvelo("border.asm border.prg").status);
  const std::string image = file("border.prg").substr(2);
  struct Case {
    std::string out;
    std::string line;
    std::string listing;
  };
  const Case cases[] = {
      {"-x.bin", "delovan ./-x.bin ./-x.ASM 2049", "-x.ASM"},  // named after "--", which ends the options
      {"my game.c64", "delovan 'my game.c64' 'my game.ASM' 2049", "my game.ASM"},
      {"it's.v1.bin", "delovan 'it'\\''s.v1.bin' 'it'\\''s.ASM' 2049", "it's.ASM"},  // the first dot counts
      {"prog.asm", "delovan prog.asm prog.DIS 2049", "prog.DIS"},  // not the image itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    Result strip = cbmfile({"strip", "--", "border.prg", c.out});
    ASSERT_EQ(0, strip.status) << strip.out;
    std::string line = strip.out.substr(strip.out.find('\n') + 1);
    EXPECT_EQ(c.line + "\n", line);
    ASSERT_EQ(0, shell(line).status);
    ASSERT_EQ(0, shell("karvelo ./" + quoted(c.listing) + " again.obj").status);
    EXPECT_EQ(image, file("again.obj"));
  }
  // delovan would read GAME.C64 for a name without an extension: nothing is
  // written then.
  Result bare = cbmfile({"strip", "border.prg", "game"});
  EXPECT_EQ(1, bare.status);
  EXPECT_NE(std::string::npos, bare.out.find("delovan gives a name without an extension the extension .C64"));
  EXPECT_FALSE(fs::exists(dir_ / "game"));
}

TEST_F(Cbmfile, CoreDumpImagesAreCutToTheirProgram) {
  copyExample("border.asm");
  ASSERT_EQ(0, karvelo("border.asm border.prg").status);
  ASSERT_EQ(0, karvelo("-c border.asm border.200").status);
  Result cut = cbmfile({"prg", "--core", "border.200", "0x0801"});
  ASSERT_EQ(0, cut.status) << cut.out;
  EXPECT_EQ("border.prg: load address $0801 (2049), 18 bytes after it, from border.200\n", cut.out);
  EXPECT_EQ(readFileBytes(EXAMPLES / "expected" / "border.prg"), file("border.prg"));
  ASSERT_EQ(0, cbmfile({"prg", "--core", "border.200", "$080D", "$080F", "code.prg"}).status);
  EXPECT_EQ(std::string("\x0D\x08", 2) + file("border.prg").substr(2 + 12, 3), file("code.prg"));
  for (const std::vector<std::string>& range : std::vector<std::vector<std::string>>{
           {"$01FF"}, {"$0801", "$0800"}, {"$0801", "$0813"}}) {
    std::vector<std::string> args{"prg", "--core", "border.200"};
    args.insert(args.end(), range.begin(), range.end());
    args.push_back("bad.prg");
    if (range.size() == 1) args.insert(args.end() - 1, "$0810");
    Result bad = cbmfile(args);
    EXPECT_EQ(1, bad.status) << bad.out;
    EXPECT_FALSE(fs::exists(dir_ / "bad.prg"));
  }
}

TEST_F(Cbmfile, InfoShowsTheAddressesTheBasicLinesAndTheSysStart) {
  copyExample("border.asm");
  ASSERT_EQ(0, karvelo("border.asm border.prg").status);
  put("short.prg", "\x01");
  put("data.prg", std::string("\x00\xC0\xA9\x02\x60", 5));
  Result info = cbmfile({"info", "border.prg", "short.prg", "data.prg"});
  EXPECT_EQ(1, info.status);
  EXPECT_EQ("border.prg\n"
            "  load address  $0801 (2049)\n"
            "  last byte     $0812 (2066)\n"
            "  size          18 bytes after the load address\n"
            "  BASIC         yes: 1 line (10), ending at $080C (2060)\n"
            "  after BASIC   6 bytes from $080D (2061)\n"
            "  starts at     $080D (2061): SYS 2061 in line 10, inside the file\n"
            "cbmfile: short.prg is too short to start with a load address\n"
            "\n"
            "data.prg\n"
            "  load address  $C000 (49152)\n"
            "  last byte     $C002 (49154)\n"
            "  size          3 bytes after the load address\n"
            "  BASIC         no: the bytes are no chain of BASIC lines from the load address\n",
            info.out);
}

TEST_F(Cbmfile, ListGivesPembrixsListingWithOrWithoutALoadAddress) {
  copyExample("hello.c64");
  const std::string program = file("hello.c64");
  put("hello.prg", std::string("\x01\x08", 2) + program);
  put("vic.prg", std::string("\x01\x10", 2) + program);
  Result pembrix = shell("pembrix hello.c64");
  ASSERT_EQ(0, pembrix.status);
  EXPECT_EQ(readFileBytes(EXAMPLES / "expected" / "hello.txt"), pembrix.out);
  EXPECT_EQ(pembrix.out, cbmfile({"list", "hello.c64"}).out);
  std::string asPrg = pembrix.out;
  asPrg.replace(asPrg.find("HELLO.C64"), 9, "HELLO.PRG");
  EXPECT_EQ(asPrg, cbmfile({"list", "hello.prg"}).out);
  std::string vic = pembrix.out;
  vic.replace(vic.find("HELLO.C64"), 9, "VIC.PRG");
  EXPECT_EQ(vic, cbmfile({"list", "--load", "$1001", "vic.prg"}).out);
  // Without --load the VIC-20 file is no C64 file with a load address, and is
  // read from its first byte, as pembrix reads it.
  Result pembrixVic = shell("pembrix vic.prg");
  Result listVic = cbmfile({"list", "vic.prg"});
  EXPECT_EQ(pembrixVic.out, listVic.out);
  EXPECT_EQ(pembrixVic.status, listVic.status);
}

TEST_F(Cbmfile, TheExamplesBasicFileComesBackFromItsListing) {
  copyExample("basic.asm");
  ASSERT_EQ(0, karvelo("basic.asm hello.c64").status);
  EXPECT_EQ(readFileBytes(EXAMPLES / "hello.c64"), file("hello.c64"));
  put("hello.txt", readFileBytes(EXAMPLES / "expected" / "hello.txt"));
  Result plain = cbmfile({"tokenize", "hello.txt"});
  ASSERT_EQ(0, plain.status) << plain.out;
  EXPECT_EQ("hello.C64: 3 lines, 40 bytes of program linked for $0801 (2049), without a load address\n", plain.out);
  EXPECT_EQ(file("hello.c64"), file("hello.C64"));
  ASSERT_EQ(0, cbmfile({"tokenize", "hello.txt", "--prg"}).status);
  EXPECT_EQ(std::string("\x01\x08", 2) + file("hello.c64"), file("hello.prg"));
  EXPECT_EQ(file("hello.txt"), cbmfile({"list", "hello.C64"}).out);
  // The same listing with CR LF line ends and UTF-8 signs, and linked for
  // the VIC-20.
  std::string dos;
  for (char c : file("hello.txt")) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  put("hello.dos", dos + "40 PRINT \"\xCF\x80\xC2\xA3\":REM \xE3\x9C\r\n");
  ASSERT_EQ(0, cbmfile({"tokenize", "hello.dos", "vic.prg", "--prg", "0x1001"}).status);
  EXPECT_EQ(std::string("\x01\x10", 2), file("vic.prg").substr(0, 2));
  EXPECT_NE(std::string::npos, cbmfile({"list", "--load", "4097", "vic.prg"})
                                   .out.find("40 PRINT \"\xE3\x9C\": REM \xE3\\\n"));
}

TEST_F(Cbmfile, ABadListingNamesItsPlaceAndWritesNothing) {
  put("bad.txt", "10 PRINT \"OK\"\n20 PRINT \"{NOSUCH}\"\n");
  put("bad.C64", "the older file");
  Result bad = cbmfile({"tokenize", "bad.txt"});
  EXPECT_EQ(1, bad.status);
  EXPECT_EQ("cbmfile: bad.txt:2:11: unknown name {NOSUCH}\n", bad.out);
  EXPECT_EQ("the older file", file("bad.C64"));
  // A file that cannot be created, and the names of the input itself.
  put("good.txt", "10 END\n");
  Result unwritable = cbmfile({"tokenize", "good.txt", "no/such/dir/good.C64"});
  EXPECT_EQ(1, unwritable.status);
  EXPECT_EQ("cbmfile: cannot create no/such/dir/good.C64\n", unwritable.out);
  Result itself = cbmfile({"tokenize", "good.txt", "good.txt"});
  EXPECT_EQ(1, itself.status);
  EXPECT_EQ("cbmfile: the output file would be good.txt itself: name another one\n", itself.out);
  EXPECT_EQ("10 END\n", file("good.txt"));
}

TEST_F(Cbmfile, ViceLabelsMatchTheFixtureAndTheMonitorsForm) {
  fs::copy_file(FIXTURES / "labels.asm", dir_ / "labels.asm");
  ASSERT_EQ(0, karvelo("labels.asm labels.obj labels.sym").status);
  Result vice = cbmfile({"vice", "labels.sym"});
  ASSERT_EQ(0, vice.status) << vice.out;
  EXPECT_EQ("left out X: the monitor reads .X as a register\n"
            "left out 2ND: the monitor takes no label that starts with a digit\n"
            "left out BIG: its value 70000 lies outside $0000-$FFFF\n"
            "left out MINUS: its value -1 lies outside $0000-$FFFF\n"
            "left out print.char: the monitor takes labels of letters, digits and underscores only\n"
            "labels.lbl: 7 labels for the VICE monitor\n",
            vice.out);
  // Line by line against the fixture, and every line in the form of the
  // monitor's add_label command: al, the computer's memory space, the
  // address in hexadecimal, a label that starts with a dot and a letter or
  // an underscore.
  std::istringstream expected(readFileBytes(FIXTURES / "labels.lbl"));
  std::istringstream written(file("labels.lbl"));
  const std::regex form("al C:[0-9A-F]{4} \\.[A-Za-z_][A-Za-z0-9_]*");
  std::string want;
  std::string got;
  size_t lines = 0;
  while (std::getline(expected, want)) {
    ASSERT_TRUE(std::getline(written, got)) << "missing " << want;
    EXPECT_EQ(want, got);
    EXPECT_TRUE(std::regex_match(got, form)) << got;
    ++lines;
  }
  EXPECT_FALSE(std::getline(written, got)) << "extra " << got;
  EXPECT_EQ(7u, lines);

  Result all = cbmfile({"vice", "--predefined", "--underscores", "labels.sym", "all.lbl"});
  ASSERT_EQ(0, all.status) << all.out;
  const std::string text = file("all.lbl");
  for (const char* line : {"al C:0001 .__6502__\n", "al C:0001 .__KARVELO__\n", "al C:0001 .__MSDOS__\n",
                           "al C:C000 ._2ND\n", "al C:FFD3 .print_char\n"}) {
    EXPECT_NE(std::string::npos, text.find(line)) << line;
  }
  EXPECT_NE(std::string::npos, all.out.find("left out print.char: written with underscores it would be print_char, "
                                            "which is taken\n"));
}

TEST_F(Cbmfile, ThePredefinedLabelsAreKarvelosOwn) {
  // An empty source defines nothing but the predefined labels: vice leaves
  // all of them out, and --predefined keeps all of them.
  put("empty.asm", "");
  ASSERT_EQ(0, karvelo("empty.asm empty.obj empty.sym").status);
  EXPECT_EQ("empty.lbl: 0 labels for the VICE monitor\n", cbmfile({"vice", "empty.sym"}).out);
  EXPECT_EQ("kept.lbl: 3 labels for the VICE monitor\n",
            cbmfile({"vice", "--predefined", "empty.sym", "kept.lbl"}).out);
  put("broken.sym", "START\tequ\t 2049\r\nNOT A LINE\r\n");
  EXPECT_EQ("cbmfile: broken.sym:2: not a line of a symbol file (NAME, a tab, equ, a tab, a number)\n",
            cbmfile({"vice", "broken.sym"}).out);
}

// The commands of the README's section "From source to emulator", as the
// README gives them.
std::vector<std::string> readmeWorkflow() {
  std::istringstream readme(readFileBytes(SOURCE / "README.md"));
  std::vector<std::string> commands;
  bool inSection = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) inSection = line == "## From source to emulator";
    if (inSection && line.starts_with("    ")) commands.push_back(line.substr(4));
  }
  return commands;
}

TEST_F(Cbmfile, TheReadmeWorkflowPutsThePrgFileOnADiskImage) {
  NEED_TOOL("cc1541");
  NEED_TOOL("cbmconvert");
  fs::create_directory(dir_ / "examples");
  fs::copy_file(EXAMPLES / "border.asm", dir_ / "examples" / "border.asm");
  const std::vector<std::string> commands = readmeWorkflow();
  ASSERT_EQ(7u, commands.size());
  // Everything up to VICE, which is not in Debian, in one shell.
  std::string script = "set -e\n";
  for (const std::string& command : commands) {
    if (!command.starts_with("x64sc ")) script += command + "\n";
  }
  Result run = shell(script);
  ASSERT_EQ(0, run.status) << run.out;
  const fs::path work = dir_ / "examples";
  const std::string prg = readFileBytes(work / "border.prg");
  EXPECT_EQ(readFileBytes(EXAMPLES / "expected" / "border.prg"), prg);
  EXPECT_NE(std::string::npos, run.out.find("starts at     $080D (2061): SYS 2061 in line 10, inside the file"));
  EXPECT_EQ("al C:080B .LINEEND\nal C:080D .START\nal C:D020 .BORDER\n", readFileBytes(work / "border.lbl"));
  // cbmconvert takes the file off the image again, byte for byte the same.
  fs::create_directory(dir_ / "out");
  Result extract = shell("cd out && cbmconvert -N -d ../examples/border.d64");
  ASSERT_EQ(0, extract.status) << extract.out;
  EXPECT_EQ(prg, readFileBytes(dir_ / "out" / "border.prg"));
}

TEST_F(Cbmfile, HelpAndUsage) {
  Result help = cbmfile({"--help"});
  EXPECT_EQ(0, help.status);
  for (const char* name : {"info", "strip", "prg", "list", "tokenize", "vice"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::string::npos, help.out.find(std::string("  ") + name + " "));
    Result one = cbmfile({name, "--help"});
    EXPECT_EQ(0, one.status);
    EXPECT_TRUE(one.out.starts_with(std::string("Usage: cbmfile ") + name + " ")) << one.out;
  }
  EXPECT_EQ(1, cbmfile({}).status);
  EXPECT_EQ("cbmfile: unknown subcommand copy (cbmfile --help lists them)\n", cbmfile({"copy"}).out);
  EXPECT_EQ("cbmfile: unknown option --fast (see cbmfile list --help)\n", cbmfile({"list", "--fast", "x"}).out);
  EXPECT_EQ("cbmfile: ADDRESS $10000 is no address from $0000 to $FFFF (see cbmfile prg --help)\n",
            cbmfile({"prg", "$10000", "x"}).out);
}

TEST_F(Cbmfile, TheManualPageRendersWithoutWarnings) {
  NEED_TOOL("groff");
  Result render = shell("groff -t -ww -man -Tutf8 " + quoted((SOURCE / "man" / "cbmfile.1").string()) + " >/dev/null");
  EXPECT_EQ(0, render.status);
  EXPECT_EQ("", render.out);
}

}  // namespace
