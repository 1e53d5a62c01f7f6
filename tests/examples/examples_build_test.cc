// Every example builds with the commands its header gives, and its object
// file matches the committed reference in examples/expected/.

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;

namespace {

const fs::path EXAMPLES = fs::path(SOURCE_DIR) / "examples";

class Examples : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    for (const auto& entry : fs::directory_iterator(EXAMPLES)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  void build(const std::vector<std::string>& args, const std::string& output, const std::string& input = "") {
    auto run = testing_support::runProgram(KARVELO_BIN, args, dir_, input);
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("***")) << run.out;
    EXPECT_EQ(readFileBytes(EXAMPLES / "expected" / output), readFileBytes(dir_ / output)) << output;
  }

  fs::path dir_;
};

TEST_F(Examples, BorderIsALoadablePrgFile) {
  build({"border.asm", "border.prg"}, "border.prg");
  std::string prg = readFileBytes(dir_ / "border.prg");
  ASSERT_GE(prg.size(), 2u);
  EXPECT_EQ("\x01\x08", prg.substr(0, 2));  // load address $0801
}

TEST_F(Examples, MacrosLoopsAndConditionals) { build({"-c", "macros.asm"}, "macros.200"); }

TEST_F(Examples, InteractiveBuildAsksItsQuestions) {
  auto run = testing_support::runProgram(KARVELO_BIN, {"interactive.asm"}, dir_, "xy3\n");
  EXPECT_EQ(0, run.status);
  EXPECT_NE(std::string::npos, run.out.find("Include the debug border flash (Y/N)?Y\n"));
  EXPECT_NE(std::string::npos, run.out.find("Assembling with DEBUG=1 and 3 copies\n"));
  EXPECT_EQ(readFileBytes(EXAMPLES / "expected" / "interactive.OBJ"), readFileBytes(dir_ / "interactive.OBJ"));
}

TEST_F(Examples, BasicProgramIsListedByPembrix) {
  build({"basic.asm", "hello.c64"}, "hello.c64");
  EXPECT_EQ(readFileBytes(EXAMPLES / "hello.c64"), readFileBytes(dir_ / "hello.c64"));
  auto listing = testing_support::runProgram(PEMBRIX_BIN, {"hello.c64"}, dir_, "");
  EXPECT_EQ(0, listing.status);
  EXPECT_EQ(readFileBytes(EXAMPLES / "expected" / "hello.txt"), listing.out);
}

}  // namespace
