// The Neovim and Emacs setups of editors/README.md, taken from the README
// itself and run in the real editors against a stand-in server named
// karvelo-lsp (fake_lsp_server.js) that records what it receives: the
// settings in initialize and in workspace/didChangeConfiguration, the root
// of the project, and the opened file with its language and its text read in
// code page 437. Both setups end the server with shutdown (eglot 1.9 sends
// exit and kills the server at once, so only Neovim's exit is sure to
// arrive).

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

const fs::path SOURCE = fs::path(SOURCE_DIR);

// The text of the first ```language block of editors/README.md.
std::string readmeBlock(const std::string& language) {
  const std::string readme = readFileBytes(SOURCE / "editors" / "README.md");
  const std::string open = "\n```" + language + "\n";
  const size_t start = readme.find(open);
  if (start == std::string::npos) return "";
  const size_t end = readme.find("\n```\n", start + open.size());
  return end == std::string::npos ? "" : readme.substr(start + open.size(), end - start - open.size() + 1);
}

class LspSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    project_ = dir_ / "game";
    writeFileBytes(dir_ / "bin" / "karvelo-lsp",
                   "#!/bin/sh\nexec node '" + (SOURCE / "tests" / "editors" / "fake_lsp_server.js").string() + "'\n");
    fs::permissions(dir_ / "bin" / "karvelo-lsp", fs::perms::owner_all);
    writeFileBytes(project_ / "karvelo.json", "{}\n");
    // The byte $9C is the pound sign of code page 437.
    writeFileBytes(project_ / "prog.asm", "PRICE\x9c\tLDA #1\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the editor's command line in the project folder with the stand-in
  // server on PATH and HOME in the scratch directory; returns the server's
  // record.
  std::string runEditor(const std::string& commandLine) {
    const std::string command = "cd '" + project_.string() + "' && HOME='" + dir_.string() + "' PATH='" +
                                (dir_ / "bin").string() + ":'\"$PATH\" KARVELO_FAKE_LSP_LOG='" +
                                (dir_ / "log.txt").string() + "' timeout 60 " + commandLine + " >'" +
                                (dir_ / "editor.txt").string() + "' 2>&1 </dev/null";
    EXPECT_EQ(0, std::system(command.c_str())) << readFileBytes(dir_ / "editor.txt");
    return readFileBytes(dir_ / "log.txt");
  }

  void expectSetup(const std::string& log, bool exitArrives) {
    const std::string settings =
        R"({"karvelo":{"answers":{},"includeFolders":[],"lineBudget":1000000,"mainFiles":[],"memoryBudget":16,"options":[]}})";
    const std::string root = "file://" + project_.string();
    for (const std::string& line : {
             "initialize rootUri=" + root + " initializationOptions=" + settings,
             "workspace/didChangeConfiguration settings=" + settings,
             "textDocument/didOpen uri=" + root + "/prog.asm languageId=karvelo text=\"PRICE\xc2\xa3\\tLDA #1\\n\"",
             std::string("shutdown"),
             std::string(exitArrives ? "exit" : "shutdown"),
         }) {
      EXPECT_NE(std::string::npos, ("\n" + log).find("\n" + line + "\n")) << line << "\nin:\n" << log;
    }
  }

  fs::path dir_;
  fs::path project_;
};

// Waits (in the editor) until the server has recorded a message.
const char* const WAIT_LUA =
    "local function logged(method)\n"
    "  local f = io.open(os.getenv('KARVELO_FAKE_LSP_LOG'), 'r')\n"
    "  if not f then return false end\n"
    "  local text = '\\n' .. f:read('*a')\n"
    "  f:close()\n"
    "  return text:find('\\n' .. method, 1, true) ~= nil\n"
    "end\n"
    "vim.wait(20000, function() return logged('textDocument/didOpen') end, 20)\n"
    "vim.lsp.stop_client(vim.lsp.get_active_clients())\n"
    "vim.wait(20000, function() return logged('exit') end, 20)\n";

TEST_F(LspSetup, NeovimStartsTheServerForKarveloFiles) {
  NEED_TOOL("nvim");
  NEED_TOOL("node");
  const std::string init = readmeBlock("lua");
  ASSERT_NE(std::string::npos, init.find("vim.lsp.start_client")) << "no Lua block in editors/README.md";
  writeFileBytes(dir_ / "init.lua", init);
  writeFileBytes(dir_ / "wait.lua", WAIT_LUA);
  expectSetup(runEditor("nvim --headless -i NONE -u '" + (dir_ / "init.lua").string() + "' --cmd 'set rtp^=" +
                        (SOURCE / "editors" / "vim").string() + "' prog.asm -c 'luafile " +
                        (dir_ / "wait.lua").string() + "' -c 'qa!'"),
              true);
}

const char* const DRIVE_EL =
    "(defun logged-p (method)\n"
    "  (with-temp-buffer\n"
    "    (insert \"\\n\")\n"
    "    (ignore-errors (insert-file-contents (getenv \"KARVELO_FAKE_LSP_LOG\")))\n"
    "    (goto-char (point-min))\n"
    "    (search-forward (concat \"\\n\" method) nil t)))\n"
    "(defun wait-for (method)\n"
    "  (let ((n 0))\n"
    "    (while (and (not (logged-p method)) (< n 1000))\n"
    "      (accept-process-output nil 0.02)\n"
    "      (setq n (1+ n)))))\n"
    "(find-file \"prog.asm\")\n"
    // eglot-ensure connects when the command that opened the file ends.
    "(run-hooks 'post-command-hook)\n"
    "(wait-for \"textDocument/didOpen\")\n"
    "(wait-for \"workspace/didChangeConfiguration\")\n"
    "(eglot-shutdown (eglot-current-server))\n";

TEST_F(LspSetup, EmacsEglotStartsTheServerForKarveloFiles) {
  NEED_TOOL("emacs");
  NEED_TOOL("node");
  if (std::system("emacs --batch --eval \"(require 'eglot)\" >/dev/null 2>&1") != 0) {
    if (testing_support::allToolsRequired()) FAIL() << "missing tool: eglot for emacs (elpa-eglot)";
    GTEST_SKIP() << "missing tool: eglot for emacs (elpa-eglot)";
  }
  const std::string init = readmeBlock("elisp");
  ASSERT_NE(std::string::npos, init.find("eglot-server-programs")) << "no Emacs Lisp block in editors/README.md";
  writeFileBytes(dir_ / "init.el", init);
  writeFileBytes(dir_ / "drive.el", DRIVE_EL);
  expectSetup(runEditor("emacs --batch -l '" + (dir_ / "init.el").string() + "' -l '" + (dir_ / "drive.el").string() +
                        "'"),
              false);
}

}  // namespace
