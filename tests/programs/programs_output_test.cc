// The three programs' output files and standard output when writing fails:
// a file that cannot be written completely leaves the old file as it was and
// no new file behind, and a failure is never reported as success.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;
using testing_support::makeScratchDir;
using testing_support::readFileBytes;
using testing_support::runProgram;
using testing_support::writeFileBytes;

namespace {

// Runs a shell command line in dir; a file size limit of two kilobytes
// stands in for a full disk.
testing_support::RunResult withFullDisk(const fs::path& dir, const std::string& command) {
  return runProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec " + command}, dir, "");
}

// The names in dir, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FullDisk, OldOutputFilesAreKeptAndTheRunFails) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // before the run; the file holding "old" must keep it
    std::string command;
    std::string message;
  };
  const std::string image(6000, '\xEA');
  const Case cases[] = {
      {"object file", {{"prog.asm", " DS 5000,1\n"}, {"prog.OBJ", "old"}}, KARVELO_BIN " prog",
       "*** Cannot write to file prog.OBJ ***\n"},
      {"DUMP file", {{"prog.asm", " DS 5000,1\n DUMP d.bin,$200,$1500\n"}, {"d.bin", "old"}}, KARVELO_BIN " prog NUL",
       "*** Cannot write to file d.bin ***\n"},
      {"listing", {{"code.c64", image}, {"code.ASM", "old"}}, DELOVAN_BIN " code code 4096",
       "*** Cannot write to file code.ASM ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = makeScratchDir();
    std::string oldName;
    for (const auto& [name, bytes] : c.files) {
      writeFileBytes(dir / name, bytes);
      if (bytes == "old") oldName = name;
    }
    std::vector<std::string> before = namesIn(dir);
    auto run = withFullDisk(dir, c.command);
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(c.message)) << run.out;
    EXPECT_EQ("old", readFileBytes(dir / oldName));
    EXPECT_EQ(before, namesIn(dir));
    fs::remove_all(dir);
  }
}

TEST(FullDisk, TheSymbolFileIsReportedAndCounted) {
  fs::path dir = makeScratchDir();
  std::string source;
  for (int i = 0; i < 300; ++i) source += "LABEL" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  writeFileBytes(dir / "prog.asm", source);
  writeFileBytes(dir / "prog.SYM", "old");
  auto run = withFullDisk(dir, KARVELO_BIN " prog NUL prog");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("*** Cannot write symbols to file prog.SYM ***\n")) << run.out;
  EXPECT_EQ("old", readFileBytes(dir / "prog.SYM"));
  EXPECT_EQ((std::vector<std::string>{"prog.SYM", "prog.asm"}), namesIn(dir));
  fs::remove_all(dir);
}

TEST(StandardOutput, ALostWriteFailsEveryProgram) {
  fs::path dir = makeScratchDir();
  writeFileBytes(dir / "prog.asm", " NOP\n");
  writeFileBytes(dir / "hello.c64", std::string("\x01\x08\x0A\x00\x99\x00\x00\x00", 8));
  writeFileBytes(dir / "code.c64", std::string(16, '\xEA'));
  const std::vector<std::string> commands = {KARVELO_BIN " prog", DELOVAN_BIN " code code 4096",
                                             PEMBRIX_BIN " hello.c64"};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(0, runProgram("/bin/sh", {"-c", command + " >/dev/null"}, dir, "").status);
    EXPECT_EQ(1, runProgram("/bin/sh", {"-c", command + " >/dev/full"}, dir, "").status);
    // A closed standard output: no file the program opens may take its place.
    EXPECT_EQ(1, runProgram("/bin/sh", {"-c", command + " >&-"}, dir, "").status);
  }
  EXPECT_EQ(std::string(1, '\xEA'), readFileBytes(dir / "prog.OBJ"));
  fs::remove_all(dir);
}

}  // namespace
