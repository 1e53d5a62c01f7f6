// The VS Code extension: its TextMate grammar run through VS Code's own
// tokenizer on source lines (every directive and mnemonic of the
// assembler's tables included), and the .vsix package that vsce builds.
// Both need node and the extension's node_modules (npm ci in
// editors/vscode); without them the tests are skipped, unless every tool is
// required.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE = fs::path(SOURCE_DIR);
const fs::path EXTENSION = SOURCE / "editors" / "vscode";

// Skips (or fails, when every tool is required) without the installed npm
// packages of the extension.
#define NEED_NODE_MODULES()                                                                       \
  do {                                                                                            \
    if (!fs::exists(EXTENSION / "node_modules" / ".package-lock.json")) {                         \
      if (::testing_support::allToolsRequired()) {                                                \
        FAIL() << "editors/vscode/node_modules is missing: run npm ci in editors/vscode";         \
      }                                                                                           \
      GTEST_SKIP() << "editors/vscode/node_modules is missing (npm ci in editors/vscode)";        \
    }                                                                                             \
  } while (0)

class VsCodeExtension : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::makeScratchDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a node script of this folder with the given arguments; its output
  // is returned and shown when it fails.
  std::string runScript(const std::string& script, const std::string& args) {
    const fs::path output = dir_ / "output.txt";
    const std::string command = "node '" + (SOURCE / "tests" / "editors" / script).string() + "' " + args +
                                " > '" + output.string() + "' 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    std::string text = testing_support::readFileBytes(output);
    EXPECT_EQ(0, status) << command << "\n" << text;
    return text;
  }

  fs::path dir_;
};

TEST_F(VsCodeExtension, GrammarTokenizesTheWholeSyntax) {
  NEED_TOOL("node");
  NEED_NODE_MODULES();
  EXPECT_NE(std::string::npos, runScript("grammar_check.js", "'" + SOURCE.string() + "'").find("checks passed"));
}

TEST_F(VsCodeExtension, VscePackagesTheExtension) {
  NEED_TOOL("node");
  NEED_TOOL("npm");  // vsce asks npm for the run-time dependencies
  NEED_NODE_MODULES();
  EXPECT_NE(std::string::npos,
            runScript("vsix_check.js", "'" + SOURCE.string() + "' '" + dir_.string() + "'").find("files packaged"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "karvelo.vsix"));
}

}  // namespace
