// The manual pages: karvelo(1) names every directive the assembler accepts,
// and all three pages render without warnings.

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "assembler/driver/directive_table.h"
#include "tests/support/golden_runner.h"
#include "tests/support/tools.h"

namespace fs = std::filesystem;

namespace {

fs::path manPage(const char* name) { return fs::path(SOURCE_DIR) / "man" / name; }

TEST(Manual, NamesEveryDirective) {
  std::string page = testing_support::readFileBytes(manPage("karvelo.1"));
  ASSERT_FALSE(page.empty());
  // The words of the page, with roff's escaped minus and dots kept.
  std::set<std::string> words;
  std::regex word("[^\\s\"]+");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), word); it != std::sregex_iterator(); ++it) {
    words.insert(it->str());
  }
  for (const karvelo::DirectiveEntry& row : karvelo::directiveTable) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(words.count(row.name)) << row.name << " is not in karvelo(1)";
  }
}

TEST(Manual, PagesRenderWithoutWarnings) {
  NEED_TOOL("groff");
  for (const char* name : {"karvelo.1", "delovan.1", "pembrix.1"}) {
    SCOPED_TRACE(name);
    std::string command = "groff -ww -man -Tutf8 '" + manPage(name).string() + "' 2>&1 >/dev/null | grep -q .";
    // grep finds a line only when groff printed a warning.
    EXPECT_NE(0, std::system(command.c_str()));
  }
}

}  // namespace
