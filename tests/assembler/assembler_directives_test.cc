// The directive lookup: every row by its name in any case, and the names
// that are no directive.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
