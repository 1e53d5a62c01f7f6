// Inputs that push delovan to its limits; each case here was found by fuzzing
// or by trying a limit docs/limits.md lists.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/golden_runner.h"

namespace {

// An input that is a FIFO is turned away at once instead of waiting for a
// writer for ever.
TEST(DisassemblerRobustness, FifoAsInputCannotBeRead) {
  std::filesystem::path dir = testing_support::makeScratchDir();
  ASSERT_EQ(::mkfifo((dir / "GAME.C64").c_str(), 0600), 0);
  testing_support::RunResult run = testing_support::runProgram(DELOVAN_BIN, {"GAME", "OUT"}, dir, "", 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "Disassembling GAME.C64 into OUT.ASM from 24576 to 65535\n"
            "PASS 1\n"
            "*** Cannot read from file GAME.C64 ***\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "OUT.ASM"));
}

}  // namespace
