// Sources that push the assembler to its limits: each case here was found by
// fuzzing or stands for one of the limits docs/limits.md lists.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "assembler/driver/run.h"
#include "tests/support/fake_platform.h"
#include "tests/support/golden_runner.h"

namespace {

using testing_support::FakePlatform;

struct LimitedRun {
  std::string out;
  int status = -1;
  std::string object;
  bool objectWritten = false;
  size_t lastLineSize = 0;  // the line the run ended in
};

// Assembles source as prog.asm with the run's memory and line limits set as
// a harness would set them.
LimitedRun assembleLimited(const std::string& source, int64_t memoryLimit, int64_t lineLimit,
                           const std::map<std::string, std::string>& extraFiles = {}) {
  FakePlatform fake;
  for (const auto& [name, data] : extraFiles) fake.files.files[name] = data;
  fake.files.files["prog.asm"] = source;
  testing_support::StringOutput out;
  karvelo::Assembler a(out, fake.platform());
  a.io.memoryLimit = memoryLimit;
  a.io.lineLimit = lineLimit;
  LimitedRun run;
  run.status = karvelo::runCommandLine(a, {"prog"});
  run.out = out.str();
  if (fake.files.files.count("prog.OBJ")) run.object = fake.files.files["prog.OBJ"];
  run.objectWritten = fake.files.files.count("prog.OBJ") != 0;
  run.lastLineSize = karvelo::currentLine(a.state).size();
  return run;
}

// A macro that passes its argument on a hundred times over makes each nested
// call's line a hundred times longer. The line must stop growing at the
// memory limit, not only the stored argument: the fifth call's line would
// otherwise take some 200 MB before anything was charged for it.
TEST(AssemblerRobustness, MacroLineGrowthStopsAtTheMemoryLimit) {
  std::string body;
  for (int i = 0; i < 100; ++i) body += "@1+";
  const int64_t limit = int64_t(4) << 20;
  LimitedRun run = assembleLimited("R MACRO\n R " + body + "0\n ENDM\n R 1\n", limit, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("*** Out of memory - Macro calls ***\n*** Program aborted ***\n"), std::string::npos);
  EXPECT_LE(run.lastLineSize, size_t(limit));
}

// The line limit bounds work, not only lines: each further pass of a REPEAT
// counts as a line, and a long line counts once for every 256 characters.
TEST(AssemblerRobustness, LineLimitCountsRepeatsAndLongLines) {
  LimitedRun repeated = assembleLimited(" REPEAT 30000\n NOP\n", int64_t(64) << 20, 50);
  EXPECT_EQ(repeated.status, 0);
  EXPECT_LE(repeated.object.size(), 50u);
  EXPECT_GE(repeated.object.size(), 40u);

  std::string sum = "1";
  for (int i = 0; i < 1300; ++i) sum += "+0";  // 2601 characters: 11 line units
  LimitedRun longLines = assembleLimited(" DO 100000\n DB " + sum + "\n LOOP\n", int64_t(64) << 20, 1000);
  EXPECT_LE(longLines.object.size(), 100u);
  EXPECT_GE(longLines.object.size(), 50u);
}

// Only one source file is open at a time, so nesting is bounded only by the
// local label table each level costs: 3,000 files deep assemble normally, and
// a file that includes itself stops at the memory limit without writing
// anything.
TEST(AssemblerRobustness, IncludeNestingEndsOnlyAtTheMemoryLimit) {
  std::map<std::string, std::string> files;
  const int depth = 3000;
  for (int i = 1; i < depth; ++i) {
    files["i" + std::to_string(i) + ".asm"] =
        " DB 1\n" + (i + 1 < depth ? " INCLUDE i" + std::to_string(i + 1) + ".asm\n" : std::string());
  }
  LimitedRun deep = assembleLimited(" INCLUDE i1.asm\n DB 2\n", int64_t(2) << 30, 0, files);
  EXPECT_EQ(deep.status, 0) << deep.out;
  EXPECT_EQ(deep.object, std::string(depth - 1, '\x01') + "\x02");

  LimitedRun self = assembleLimited(" DB 1\n INCLUDE prog.asm\n", int64_t(4) << 20, 0);
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.out.find("*** Out of memory - Local labels for INCLUDE ***\n*** Program aborted ***\n"),
            std::string::npos);
  EXPECT_FALSE(self.objectWritten);
}

// Only ordinary files (and NUL) are read. A source that names a FIFO would
// otherwise wait for a writer for ever, and one that names a device such as
// /dev/zero would read one endless line until memory ran out.
TEST(AssemblerRobustness, IncludeOfAFifoOrADeviceIsAFileNotFound) {
  std::filesystem::path dir = testing_support::makeScratchDir();
  ASSERT_EQ(::mkfifo((dir / "pipe.asm").c_str(), 0600), 0);
  testing_support::writeFileBytes(dir / "prog.asm", " INCLUDE pipe.asm\n INCLUDE /dev/zero\n NOP\n");
  testing_support::RunResult run = testing_support::runProgram(KARVELO_BIN, {"prog"}, dir, "", 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("*** File not found \n*** In line 0 of file pipe.asm at location 512\n*** pipe.asm\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("*** /dev/zero\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 ERRORS WERE REPORTED\nOutput:1 bytes"), std::string::npos) << run.out;

  run = testing_support::runProgram(KARVELO_BIN, {"pipe"}, dir, "", 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "*** Cannot read file pipe.ASM ***\n");
}

}  // namespace
