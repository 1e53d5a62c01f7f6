// The editor integrations read karvelo's real output: error and warning
// blocks, blocks followed by a detail line, blocks from an include file and
// the "Label not found" blocks of the forward references. Vim and Neovim run
// :make with the compiler file, Emacs runs M-x compile and next-error, and
// the VS Code problem matchers are applied the way VS Code applies them.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

const fs::path EDITORS = fs::path(SOURCE_DIR) / "editors";
const std::string KARVELO_DIR = fs::path(KARVELO_BIN).parent_path().string();

// Two blocks with detail lines in a row, a warning right after a detail
// line, blocks from an include file, a block with and one without a detail
// line after the include, and a forward reference that is never defined.
const char* const PROG =
    "\tORG\t$C000\n"
    "\tlda\t#300\n"
    "\tlda\t#301\n"
    "\tINCLUDE\tinc.asm\n"
    "START\tNOP\n"
    "\tLIST\n"
    "\tfoo\n"
    "START\tRTS\n"
    "\tJMP\tLATER\n";
const char* const INC =
    "\tLIST\n"
    "\tlda\t#256\n";

// Every problem, in the order karvelo reports it: kind, file, line, message.
const char* const PROBLEMS =
    "error|prog.asm|2|Argument is the wrong size\n"
    "error|prog.asm|3|Argument is the wrong size\n"
    "warning|inc.asm|1|Assembly listings not supported\n"
    "error|inc.asm|2|Argument is the wrong size\n"
    "warning|prog.asm|6|Assembly listings not supported\n"
    "error|prog.asm|7|Operand is not a command\n"
    "error|prog.asm|8|Redefined label\n"
    "error|prog.asm|9|Label not found\n";

// A scratch directory holding prog.asm, inc.asm and karvelo's output for
// "karvelo prog.asm" in out.txt.
class EditorIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    writeFileBytes(dir_ / "prog.asm", PROG);
    writeFileBytes(dir_ / "inc.asm", INC);
    output_ = testing_support::runProgram(KARVELO_BIN, {"prog.asm", "NUL"}, dir_, "").out;
    writeFileBytes(dir_ / "out.txt", output_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a shell command in the scratch directory with karvelo on PATH and
  // returns its standard output.
  std::string run(const std::string& command) {
    const std::string result = (dir_ / "result.txt").string();
    const std::string line = "cd '" + dir_.string() + "' && PATH='" + KARVELO_DIR + "':\"$PATH\" " + command +
                             " > '" + result + "' 2>'" + (dir_ / "stderr.txt").string() + "'";
    int status = std::system(line.c_str());
    EXPECT_EQ(0, status) << command << "\n" << readFileBytes(result) << readFileBytes(dir_ / "stderr.txt");
    return readFileBytes(result);
  }

  fs::path dir_;
  std::string output_;
};

TEST_F(EditorIntegration, TheOutputHoldsEveryKindOfBlock) {
  EXPECT_NE(std::string::npos,
            output_.find("*** In line 2 of file prog.asm at location 49152\n*** (300) for LDA#\n\n"
                         "*** \tlda\t#301\n*** Argument is the wrong size \n"
                         "*** In line 3 of file prog.asm at location 49154\n*** (301) for LDA#\n\n"
                         "+++ \tLIST\n+++ Assembly listings not supported \n+++ In line 1 of file inc.asm"))
      << output_;
  EXPECT_NE(std::string::npos, output_.find("*** In line 7 of file prog.asm at location 49159\n*** (FOO)\n\n"
                                            "*** START\tRTS\n*** Redefined label \n"))
      << output_;
  EXPECT_NE(std::string::npos, output_.find("*** LATER\n*** Label not found\n*** In line 9 of file prog.asm"));
}

// Writes the quickfix list to qf.txt, every entry (a valid one or not) as
// kind|file|line|text, and ends the editor.
const std::string WRITE_QUICKFIX =
    "let out = []\n"
    "for e in getqflist()\n"
    "  let kind = e.type ==# 'E' ? 'error' : e.type ==# 'W' ? 'warning' : 'other:' . e.type\n"
    "  call add(out, printf('%s|%s|%d|%s', e.valid ? kind : 'invalid', bufname(e.bufnr), e.lnum, trim(e.text)))\n"
    "endfor\n"
    "call writefile(out, 'qf.txt')\n"
    "qa!\n";

// :compiler karvelo from the runtime path, as the README installs it, then
// :make on prog.asm.
const std::string MAKE_SCRIPT = "set runtimepath^=" + (EDITORS / "vim").string() +
                                "\nedit prog.asm\ncompiler karvelo\nsilent make\n" + WRITE_QUICKFIX;

TEST_F(EditorIntegration, VimMakeFillsTheQuickfixList) {
  NEED_TOOL("vim");
  writeFileBytes(dir_ / "qf.vim", MAKE_SCRIPT);
  run("vim -es -u NONE -i NONE -N -S qf.vim </dev/null");
  EXPECT_EQ(PROBLEMS, readFileBytes(dir_ / "qf.txt"));
}

TEST_F(EditorIntegration, NeovimMakeFillsTheQuickfixList) {
  NEED_TOOL("nvim");
  writeFileBytes(dir_ / "qf.vim", MAKE_SCRIPT);
  run("nvim --headless -u NONE -i NONE -S qf.vim </dev/null");
  EXPECT_EQ(PROBLEMS, readFileBytes(dir_ / "qf.txt"));
}

// A saved log read with :cfile gives the same list, also when the log holds
// the one-line file messages, which are not blocks.
TEST_F(EditorIntegration, VimReadsASavedLog) {
  NEED_TOOL("vim");
  writeFileBytes(dir_ / "log.txt", "*** Cannot write symbols to file nodir/x.SYM ***\n" + output_ +
                                       "*** Cannot write to file nodir/prog.OBJ ***\n");
  writeFileBytes(dir_ / "qf.vim", "set runtimepath^=" + (EDITORS / "vim").string() +
                                      "\ncompiler karvelo\ncfile log.txt\n" + WRITE_QUICKFIX);
  run("vim -es -u NONE -i NONE -N -S qf.vim </dev/null");
  EXPECT_EQ(PROBLEMS, readFileBytes(dir_ / "qf.txt"));
}

// M-x compile, then next-error until there is none: each visit prints the
// kind, the file visited, the line and the line's text.
TEST_F(EditorIntegration, EmacsNextErrorVisitsEachProblem) {
  NEED_TOOL("emacs");
  writeFileBytes(dir_ / "visit.el",
                 "(load \"" + (EDITORS / "emacs" / "karvelo.el").string() + "\" nil t)\n" +
                     R"((let ((buffer (compile "karvelo prog.asm")))
  ;; Until the sentinel has taken the last output and ended the compilation.
  (while compilation-in-progress
    (accept-process-output nil 0.1))
  (condition-case nil
      (while t
        (next-error)
        (let ((message (with-current-buffer buffer
                         (get-text-property (point) 'compilation-message))))
          (with-current-buffer (window-buffer)
            (save-excursion
              (goto-char (window-point))
              (princ (format "%s|%s|%d|%s\n"
                             (pcase (compilation--message->type message) (2 "error") (1 "warning") (_ "info"))
                             (file-name-nondirectory (buffer-file-name))
                             (line-number-at-pos)
                             (buffer-substring (line-beginning-position) (line-end-position))))))))
    (user-error nil)))
)");
  EXPECT_EQ(
      "error|prog.asm|2|\tlda\t#300\n"
      "error|prog.asm|3|\tlda\t#301\n"
      "warning|inc.asm|1|\tLIST\n"
      "error|inc.asm|2|\tlda\t#256\n"
      "warning|prog.asm|6|\tLIST\n"
      "error|prog.asm|7|\tfoo\n"
      "error|prog.asm|8|START\tRTS\n"
      "error|prog.asm|9|\tJMP\tLATER\n",
      run("emacs -Q --batch -l visit.el"));
}

TEST_F(EditorIntegration, VsCodeProblemMatchers) {
  NEED_TOOL("node");
  std::string result = run("node '" + (fs::path(SOURCE_DIR) / "tests" / "docs" / "problem_matcher_check.js").string() +
                           "' '" + (EDITORS / "vscode" / "tasks.json").string() + "' out.txt");
  EXPECT_EQ(PROBLEMS, result);
}

}  // namespace
