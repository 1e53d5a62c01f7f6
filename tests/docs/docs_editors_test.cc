// The editor integrations read karvelo's real error, warning and
// "Label not found" blocks: Vim's errorformat, the Emacs
// compilation-error-regexp and the VS Code problem matchers.

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

const fs::path EDITORS = fs::path(SOURCE_DIR) / "editors";

// A scratch directory holding prog.asm and karvelo's output for it in out.txt.
class EditorIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    writeFileBytes(dir_ / "prog.asm", "G\nG\n\tLDA MISSING\n\tLIST\n");
    output_ = testing_support::runProgram(KARVELO_BIN, {"prog"}, dir_, "").out;
    writeFileBytes(dir_ / "out.txt", output_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string run(const std::string& command) {
    std::string resultFile = (dir_ / "result.txt").string();
    int status = std::system(("cd '" + dir_.string() + "' && " + command + " > '" + resultFile + "' 2>&1").c_str());
    EXPECT_EQ(0, status) << command << "\n" << readFileBytes(resultFile);
    return readFileBytes(resultFile);
  }

  fs::path dir_;
  std::string output_;
};

TEST_F(EditorIntegration, TheOutputHoldsAllThreeKindsOfBlock) {
  EXPECT_NE(std::string::npos, output_.find("*** Redefined label \n*** In line 2 of file prog.ASM"));
  EXPECT_NE(std::string::npos, output_.find("+++ Assembly listings not supported \n+++ In line 4"));
  EXPECT_NE(std::string::npos, output_.find("*** Label not found\n*** In line 3 of file prog.ASM"));
}

TEST_F(EditorIntegration, VimErrorformat) {
  ASSERT_EQ(0, std::system("command -v vim >/dev/null")) << "vim is needed for this test";
  writeFileBytes(dir_ / "qf.vim",
                 "source " + (EDITORS / "vim" / "compiler" / "karvelo.vim").string() +
                     "\n"
                     "cgetfile out.txt\n"
                     "let out = []\n"
                     "for e in getqflist()\n"
                     "  if e.valid\n"
                     "    call add(out, printf('%s|%d|%s|%s', bufname(e.bufnr), e.lnum, e.type, trim(e.text)))\n"
                     "  endif\n"
                     "endfor\n"
                     "call writefile(out, 'qf.txt')\n"
                     "qa!\n");
  run("vim -es -u NONE -N -S qf.vim </dev/null");
  EXPECT_EQ(
      "prog.ASM|2|E|Redefined label\n"
      "prog.ASM|4|W|Assembly listings not supported\n"
      "prog.ASM|3|E|Label not found\n",
      readFileBytes(dir_ / "qf.txt"));
}

TEST_F(EditorIntegration, VsCodeProblemMatchers) {
  ASSERT_EQ(0, std::system("command -v node >/dev/null")) << "node is needed for this test";
  std::string result = run("node '" + (fs::path(SOURCE_DIR) / "tests" / "docs" / "problem_matcher_check.js").string() +
                           "' '" + (EDITORS / "vscode" / "tasks.json").string() + "' out.txt");
  EXPECT_EQ(
      "error|prog.ASM|2|Redefined label\n"
      "warning|prog.ASM|4|Assembly listings not supported\n"
      "error|prog.ASM|3|Label not found\n",
      result);
}

// Turns the Emacs regexp of karvelo.el into an ECMAScript one: \( \) \| and
// \(?: are Emacs's groups and alternation; the other escapes mean the same.
std::string emacsToEcmaScript(const std::string& emacs) {
  std::string out;
  for (size_t i = 0; i < emacs.size(); ++i) {
    if (emacs[i] == '\\' && i + 1 < emacs.size() &&
        (emacs[i + 1] == '(' || emacs[i + 1] == ')' || emacs[i + 1] == '|')) {
      out += emacs[++i];
    } else {
      out += emacs[i];
    }
  }
  return out;
}

TEST_F(EditorIntegration, EmacsCompilationRegexp) {
  std::string el = readFileBytes(EDITORS / "emacs" / "karvelo.el");
  std::smatch entry;
  ASSERT_TRUE(std::regex_search(el, entry, std::regex("\\(karvelo\\s+\"((?:[^\"\\\\]|\\\\.)*)\"\\s+3 2 nil \\(1\\)\\)")));
  // The Lisp string: \\ stands for one backslash.
  std::string emacs = std::regex_replace(entry[1].str(), std::regex("\\\\\\\\"), "\\");
  std::regex pattern(emacsToEcmaScript(emacs));
  std::istringstream lines(output_);
  std::string line, found;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, pattern)) {
      found += std::string(m[1].matched ? "warning" : "error") + "|" + m[3].str() + "|" + m[2].str() + "\n";
    }
  }
  EXPECT_EQ("error|prog.ASM|2\nwarning|prog.ASM|4\nerror|prog.ASM|3\n", found);
}

}  // namespace
