// The Vim files: ftdetect and the syntax file, run in a real headless Vim
// with nothing but editors/vim on its runtime path. The highlight group at
// chosen places of a fixture is read back with synIDattr(synID(...)), and
// every name of the assembler's directive and opcode tables is tried in the
// operation field.

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/driver/directive_table.h"
#include "assembler/encode/opcode_table.h"
#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

// A place to look at: the line number, a text on that line (its first
// occurrence after the previous place of the same line), and the group
// expected there ("" for none).
struct Place {
  int line;
  std::string text;
  std::string group;
};

std::string vimString(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

class VimSyntax : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::makeScratchDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  // Opens prog.asm (holding source) in Vim and returns, one per line, the
  // file type and file encoding, then "line|text|group" for each place.
  std::string groupsAt(const std::string& source, const std::vector<Place>& places) {
    writeFileBytes(dir_ / "prog.asm", source);
    std::string list = "[";
    for (const Place& p : places) list += "[" + std::to_string(p.line) + "," + vimString(p.text) + "],";
    list += "]";
    writeFileBytes(dir_ / "check.vim",
                   "let out = [&filetype . ' ' . &fileencoding]\n"
                   "let from = {}\n"
                   "for [lnum, text] in " + list + "\n"
                   "  let at = stridx(getline(lnum), text, get(from, lnum, 0))\n"
                   "  let from[lnum] = at + len(text)\n"
                   "  let group = at < 0 ? '(not found)' : synIDattr(synID(lnum, at + 1, 1), 'name')\n"
                   "  call add(out, lnum . '|' . text . '|' . group)\n"
                   "endfor\n"
                   "call writefile(out, 'groups.txt')\n"
                   "qa!\n");
    const std::string command = "cd '" + dir_.string() +
                                "' && vim -es -u NONE -N -i NONE --cmd 'set encoding=utf-8' --cmd 'set rtp^=" +
                                (fs::path(SOURCE_DIR) / "editors" / "vim").string() +
                                "' -c 'filetype on' -c 'syntax on' -c 'edit prog.asm' -S check.vim </dev/null >vim.log 2>&1";
    EXPECT_EQ(0, std::system(command.c_str())) << readFileBytes(dir_ / "vim.log");
    return readFileBytes(dir_ / "groups.txt");
  }

  static std::string expected(const std::string& head, const std::vector<Place>& places) {
    std::string out = head + "\n";
    for (const Place& p : places) out += std::to_string(p.line) + "|" + p.text + "|" + p.group + "\n";
    return out;
  }

  fs::path dir_;
};

TEST_F(VimSyntax, GroupsOfTheSyntax) {
  NEED_TOOL("vim");
  const std::string source =
      "* a whole-line comment LDA #1\n"          // 1
      "START\tLDA #<TABLE ; low byte\n"          // 2
      "!next\tbne !next\n"                        // 3
      "\tLDA $D020,X\n"                           // 4
      "\tASL A\n"                                 // 5
      "STORE\tMACRO\n"                            // 6
      "\tLDA #@2\n"                               // 7
      "\tSTA @@1\n"                               // 8
      "\tENDM\n"                                  // 9
      "COLS\tEQU 40\n"                            // 10
      "\tINCLUDE sprites.inc\n"                   // 11
      "\tDW * * 2\n"                              // 12
      "\tDB \"A;B\",%101,'C' ; bytes\n"           // 13
      "\tSTORE $D020,0\n"                         // 14
      "; \x7f\tLONG PARAMETER\n"                  // 15
      "\tNOP ; one\x7f + 1\n"                     // 16
      "\tERROR Table too long\n"                  // 17
      "\tIF X<>3\n"                               // 18
      "PRICE\x9c\tDB 1\n";                        // 19: the pound sign of code page 437
  const std::vector<Place> places = {
      {1, "*", "karveloStarComment"},   {1, "LDA", "karveloStarComment"},
      {2, "START", "karveloLabel"},     {2, "LDA", "karveloMnemonic"},       {2, "TABLE", "karveloLabelRef"},
      {2, "; low", "karveloComment"},   {3, "!next", "karveloLocalLabel"},   {3, "bne", "karveloMnemonic"},
      {3, "!next", "karveloLocalRef"},  {4, "$D020", "karveloNumber"},       {4, "X", "karveloRegister"},
      {5, "ASL", "karveloMnemonic"},    {5, "A", "karveloAccumulator"},      {6, "STORE", "karveloMacroName"},
      {6, "MACRO", "karveloMacroWord"},
      {7, "@2", "karveloMacroArg"},     {8, "@@1", "karveloMacroArg"},       {9, "ENDM", "karveloMacroWord"},
      {10, "COLS", "karveloConstant"},  {10, "EQU", "karveloEquate"},        {10, "40", "karveloNumber"},
      {11, "INCLUDE", "karveloInclude"}, {11, "sprites.inc", "karveloFileName"},
      {12, "DW", "karveloData"},        {12, "*", "karveloOperandStar"},     {12, "*", ""},
      {13, "A;B", "karveloString"},     {13, "%101", "karveloNumber"},       {13, "'C'", "karveloCharacter"},
      {13, "; bytes", "karveloComment"}, {14, "STORE", "karveloMacroCall"},
      {15, ";", "karveloLeadComment"},  {15, "LONG", "karveloDirective"},    {15, "PARAMETER", "karveloLabelRef"},
      {16, "one", "karveloComment"},    {16, "1", "karveloNumber"},          {17, "Table too long", "karveloText"},
      {18, "IF", "karveloConditional"}, {19, "PRICE", "karveloLabel"},
      // Read as code page 437, the byte $9C is the pound sign (UTF-8 C2 A3
      // in Vim), one of the label's characters.
      {19, "\xc2\xa3", "karveloLabel"}, {19, "DB", "karveloData"},
  };
  EXPECT_EQ(expected("karvelo cp437", places), groupsAt(source, places));
}

// Every directive name and every opcode-table row, in upper and lower case,
// is a directive or a mnemonic in the operation field; one more letter makes
// it a macro call.
TEST_F(VimSyntax, EveryDirectiveAndMnemonic) {
  NEED_TOOL("vim");
  std::string source;
  std::vector<Place> places;
  std::string want;
  int line = 0;
  auto add = [&](const std::string& text, const std::string& operation, const char* kind) {
    source += text + "\n";
    ++line;
    places.push_back({line, operation, ""});
    want += std::to_string(line) + "|" + operation + "|" + kind + "\n";
  };
  for (const karvelo::DirectiveEntry& row : karvelo::directiveTable) {
    std::string name = row.name, lower = row.name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    add("\t" + name + "\t1", name, "directive");
    add("L1 " + lower + " 2 ; comment", lower, "directive");
    add("\t" + name + "Q", name + "Q", "karveloMacroCall");
  }
  for (const karvelo::OpcodeEntry& row : karvelo::opcodeTable) {
    std::string name = row.name, lower = row.name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    add("\t" + name + "\t$10", name, "karveloMnemonic");
    add("!L " + lower, lower, "karveloMnemonic");
  }
  std::string got = groupsAt(source, places);
  // The directive groups all name a kind of directive.
  std::string folded;
  size_t start = got.find('\n') + 1;
  for (size_t end; (end = got.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string entry = got.substr(start, end - start);
    std::string group = entry.substr(entry.rfind('|') + 1);
    static const std::vector<std::string> DIRECTIVE_GROUPS = {
        "karveloData",      "karveloEquate",    "karveloConditional", "karveloRepeat", "karveloMacroWord",
        "karveloDirective", "karveloInclude",   "karveloConsole",     "karveloIgnored"};
    bool directive = false;
    for (const std::string& g : DIRECTIVE_GROUPS) directive |= group == g;
    folded += entry.substr(0, entry.rfind('|') + 1) + (directive ? "directive" : group) + "\n";
  }
  EXPECT_EQ(want, folded);
}

}  // namespace
