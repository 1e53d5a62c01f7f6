// The server's tables of the language agree with the assembler's and with
// the manual page: every directive has one summary, in the manual's words,
// and every instruction row has its cycles.

#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "assembler/driver/directive_table.h"
#include "assembler/encode/opcode_table.h"
#include "lsp/language_info.h"
#include "tests/support/golden_runner.h"

namespace {

// The manual page's text with its markup taken away, blanks made single.
std::string manualText() {
  std::string text = testing_support::readFileBytes(std::string(SOURCE_DIR) + "/man/karvelo.1");
  std::string flat;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const bool alternating = line.rfind(".IR ", 0) == 0 || line.rfind(".BR ", 0) == 0 || line.rfind(".BI ", 0) == 0;
    if (line.rfind(".B ", 0) == 0 || line.rfind(".I ", 0) == 0 || alternating) {
      line = line.substr(line.find(' ') + 1);
      if (alternating) {
        // The words of these alternate fonts without blanks between them.
        std::string joined;
        bool quoted = false;
        for (char c : line) {
          if (c == '"') {
            quoted = !quoted;
          } else if (c != ' ' || quoted) {
            joined += c;
          }
        }
        line = joined;
      } else {
        line = std::regex_replace(line, std::regex("\""), "");
      }
    } else if (!line.empty() && line[0] == '.') {
      line.clear();
    }
    line = std::regex_replace(line, std::regex(R"(\\&)"), "");
    flat += line + " ";
  }
  return std::regex_replace(flat, std::regex(" +"), " ");
}

TEST(LanguageInfo, EveryDirectiveHasOneSummaryInTheManualsWords) {
  std::map<std::string, int> groupsOf;
  for (const lsp::DirectiveGroup& g : lsp::directiveGroups) {
    for (const std::string& name : lsp::groupNames(g)) groupsOf[name] += 1;
  }
  std::set<std::string> engine;
  for (const karvelo::DirectiveEntry& row : karvelo::directiveTable) {
    engine.insert(row.name);
    EXPECT_EQ(1, groupsOf[row.name]) << row.name;
  }
  for (const auto& [name, count] : groupsOf) EXPECT_TRUE(engine.count(name)) << name << " is no directive";
  const std::string manual = manualText();
  for (const lsp::DirectiveGroup& g : lsp::directiveGroups) {
    // The summary follows the names as the manual lists them.
    EXPECT_NE(std::string::npos, manual.find(std::string(g.names) + " " + g.summary)) << g.names << ": " << g.summary;
  }
}

TEST(LanguageInfo, EveryInstructionRowHasItsCycles) {
  ASSERT_EQ(karvelo::opcodeTable.size(), lsp::cycleRows.size());
  for (size_t i = 0; i < karvelo::opcodeTable.size(); ++i) {
    EXPECT_STREQ(karvelo::opcodeTable[i].name, lsp::cycleRows[i].key);
    EXPECT_GE(lsp::cycleRows[i].cycles, 2) << lsp::cycleRows[i].key;
    EXPECT_LE(lsp::cycleRows[i].cycles, 7) << lsp::cycleRows[i].key;
  }
  struct Case {
    const char* key;
    int cycles;
    int extra;
  };
  for (const Case& c : {Case{"LDA#", 2, 0}, Case{"LDAIY", 5, 1}, Case{"STAIY", 6, 0}, Case{"JMPIA", 5, 0},
                        Case{"BNE", 2, 2}, Case{"BRK", 7, 0}, Case{"ASLX", 7, 0}}) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(lsp::findCycles(c.key));
    EXPECT_EQ(c.cycles, lsp::findCycles(c.key)->cycles);
    EXPECT_EQ(c.extra, lsp::findCycles(c.key)->extra);
  }
}

}  // namespace
