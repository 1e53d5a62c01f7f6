// karvelo-lsp with real clients: the protocol library VS Code's client is
// built on (Node), and Neovim's own client, headless, on a fixture project.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace {

namespace fs = std::filesystem;

const fs::path HERE = fs::path(SOURCE_DIR) / "tests" / "lsp";

// Runs a shell command; its output goes to the test's log.
int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(Clients, NodeProtocolLibrary) {
  NEED_TOOL("node");
  if (!fs::exists(HERE / "node_modules" / "vscode-languageserver-protocol")) {
    if (testing_support::allToolsRequired()) FAIL() << "npm ci has not been run in tests/lsp";
    GTEST_SKIP() << "the npm packages of tests/lsp are missing (npm ci in tests/lsp)";
  }
  EXPECT_EQ(0, run("cd " + quoted(HERE.string()) + " && KARVELO_LSP=" + quoted(KARVELO_LSP_BIN) +
                   " node --test protocol.test.js"));
}

TEST(Clients, NeovimEndToEnd) {
  NEED_TOOL("nvim");
  const fs::path scratch = testing_support::makeScratchDir();
  ASSERT_FALSE(scratch.empty());
  fs::copy(HERE / "fixture", scratch / "project", fs::copy_options::recursive);
  const std::string command = "cd " + quoted(scratch.string()) + " && KARVELO_LSP=" + quoted(KARVELO_LSP_BIN) +
                              " FIXTURE=" + quoted((scratch / "project").string()) + " RESULT=" +
                              quoted((scratch / "result.txt").string()) +
                              " timeout 120 nvim --headless --clean -u NONE -i NONE -n -c " +
                              quoted("luafile " + (HERE / "nvim_e2e.lua").string()) + " </dev/null >/dev/null 2>&1";
  const int status = run(command);
  const std::string result = testing_support::readFileBytes(scratch / "result.txt");
  EXPECT_EQ(0, status) << result;
  EXPECT_NE(std::string::npos, result.find("all checks passed")) << result;
  fs::remove_all(scratch);
}

}  // namespace
