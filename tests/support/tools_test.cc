// The tests that need an outside program, run with a PATH that holds none:
// in an ordinary run each is skipped with a message naming its program, and
// with KARVELO_ALL_TOOLS=1 (./check, CI) each fails instead.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;

namespace {

struct ToolTest {
  const char* binary;  // test program in the build's bin folder
  const char* test;    // the test in it
  const char* tool;    // the outside program it needs
};

std::vector<ToolTest> toolTests() {
  std::vector<ToolTest> tests = {
      {"assembler_tests", "OpcodeTableAgainstReference.Xa65", "xa"},
      {"assembler_tests", "OpcodeTableAgainstReference.Acme", "acme"},
      {"assembler_tests", "OpcodeTableAgainstReference.Tass64", "64tass"},
      {"disassembler_tests", "DecodeTable.AgreesWithDa65ForEveryByte", "da65"},
      {"docs_tests", "Manual.PagesRenderWithoutWarnings", "groff"},
      {"docs_tests", "EditorIntegration.VimMakeFillsTheQuickfixList", "vim"},
      {"docs_tests", "EditorIntegration.VimReadsASavedLog", "vim"},
      {"docs_tests", "EditorIntegration.NeovimMakeFillsTheQuickfixList", "nvim"},
      {"docs_tests", "EditorIntegration.EmacsNextErrorVisitsEachProblem", "emacs"},
      {"docs_tests", "EditorIntegration.VsCodeProblemMatchers", "node"},
  };
  // Root reads every file, so these run the program as another user.
  if (::geteuid() == 0) {
    for (const char* test : {"KarveloLimits.SourcesThatCannotBeRead", "KarveloLimits.IncludeFilesThatCannotBeRead",
                             "KarveloLimits.IncbinFilesThatCannotBeRead", "DelovanLimits.InputThatCannotBeRead",
                             "PembrixLimits.UnreadableFile"}) {
      tests.push_back({"docs_tests", test, "setpriv"});
    }
  }
  return tests;
}

TEST(OutsidePrograms, AMissingOneSkipsOrWithEveryToolRequiredFails) {
  const fs::path bin = fs::path(KARVELO_BIN).parent_path();
  const fs::path dir = testing_support::makeScratchDir();
  for (const ToolTest& t : toolTests()) {
    SCOPED_TRACE(std::string(t.test) + " without " + t.tool);
    const std::string run = "PATH=/nonexistent exec '" + (bin / t.binary).string() + "' --gtest_filter=" + t.test;
    const std::string missing = "missing tool: " + std::string(t.tool);

    auto ordinary = testing_support::runProgram("/bin/sh", {"-c", "unset KARVELO_ALL_TOOLS; " + run}, dir, "");
    EXPECT_EQ(0, ordinary.status) << ordinary.out;
    EXPECT_NE(std::string::npos, ordinary.out.find("[  SKIPPED ] " + std::string(t.test))) << ordinary.out;
    EXPECT_NE(std::string::npos, ordinary.out.find(missing)) << ordinary.out;

    auto required = testing_support::runProgram("/bin/sh", {"-c", "KARVELO_ALL_TOOLS=1 " + run}, dir, "");
    EXPECT_NE(0, required.status) << required.out;
    EXPECT_NE(std::string::npos, required.out.find("[  FAILED  ] " + std::string(t.test))) << required.out;
    EXPECT_NE(std::string::npos, required.out.find(missing + " (required by KARVELO_ALL_TOOLS)")) << required.out;
  }
  fs::remove_all(dir);
}

}  // namespace
