// The directive lookup: every row by its name in any case, and the names
// that are no directive.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assembler/driver/directive_table.h"

namespace {

TEST(DirectiveLookup, FindsEveryRowByItsNameInAnyCase) {
  for (size_t i = 0; i < karvelo::directiveTable.size(); ++i) {
    std::string name = karvelo::directiveTable[i].name;
    SCOPED_TRACE(name);
    EXPECT_EQ(karvelo::findDirective(name), int(i));
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(karvelo::findDirective(lower), int(i));
    std::string upper = lower;
    EXPECT_EQ(karvelo::lookupDirective(upper), int(i));
    EXPECT_EQ(upper, name);  // upper-cased in place
    // A zero byte ends the name, as long as the whole stays within nine.
    if (name.size() < 8) {
      EXPECT_EQ(karvelo::findDirective(name + std::string(1, '\0') + "Q"), int(i));
    }
  }
}

TEST(DirectiveLookup, RejectsOtherNames) {
  for (const char* name : {"", "LDA", "EQUX", "ENDIFS", "INCLUDEXX", "INCLUDEXXX", ".", "==", "MACR", "EQ"}) {
    EXPECT_EQ(karvelo::findDirective(name), -1) << name;
  }
  EXPECT_EQ(karvelo::findDirective(std::string("\0EQU", 4)), -1);
  EXPECT_EQ(karvelo::findDirective(std::string("EQU\0\0\0\0\0\0\0", 10)), -1);  // ten characters
}

// The skipped lines of a false branch are told from block directives by the
// first character and length alone: never may that pass over a name that
// the full lookup finds to be one.
TEST(DirectiveLookup, BlockPrefilterPassesEveryBlockDirective) {
  std::vector<std::string> names;
  for (const karvelo::DirectiveEntry& row : karvelo::directiveTable) names.push_back(row.name);
  std::mt19937 random(20);
  const std::string letters = "IFELSNDMACRO.=QXifelsndmacro";
  for (int i = 0; i < 200000; ++i) {
    std::string operation;
    if (i % 3 == 0) {
      operation = names[random() % names.size()];
      if (random() % 2) operation.resize(random() % (operation.size() + 1));
    }
    for (size_t extra = random() % 4; extra > 0; --extra) {
      operation += random() % 8 == 0 ? '\0' : letters[random() % letters.size()];
    }
    if (random() % 2) {
      for (char& c : operation) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    const int row = karvelo::findDirective(operation);
    if (row >= 0 && karvelo::directiveTable[size_t(row)].block != karvelo::BlockClass::Plain) {
      EXPECT_TRUE(karvelo::mayNameBlockDirective(operation)) << operation;
    }
  }
}

// The lookup against the rule written plainly: the operation, up to a zero
// byte and at most nine characters long, equals a name when its letters are
// upper-cased. The bytes include the neighbours of the names' characters in
// bit 5 and in bit 7.
TEST(DirectiveLookup, AgreesWithAPlainSearchOnRandomNames) {
  std::vector<std::string> names;
  for (const karvelo::DirectiveEntry& row : karvelo::directiveTable) names.push_back(row.name);
  const std::string bytes = std::string("ENDIFQUORW.=\x0e\x1d\xc5\xe5\x00@`", 17);
  std::mt19937 random(21);
  for (int i = 0; i < 300000; ++i) {
    std::string operation = i % 2 ? names[random() % names.size()] : "";
    if (!operation.empty() && random() % 2) operation.resize(random() % (operation.size() + 1));
    for (size_t extra = random() % 4; extra > 0; --extra) operation += bytes[random() % bytes.size()];
    for (char& c : operation) {
      if (random() % 3 == 0) c = char(c ^ (std::isalpha(static_cast<unsigned char>(c)) ? 0x20 : 0x80));
    }
    int expected = -1;
    const std::string name = operation.substr(0, operation.find('\0'));
    for (size_t row = 0; row < names.size() && operation.size() <= 9; ++row) {
      std::string upper = name;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (upper == names[row]) expected = int(row);
    }
    ASSERT_EQ(karvelo::findDirective(operation), expected) << operation;
  }
}

}  // namespace
