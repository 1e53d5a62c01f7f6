// The label table in process: the chain a name belongs to, and lookups that
// ignore the case of the ASCII letters and nothing else.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "assembler/driver/assembler_state.h"
#include "assembler/symbols/symbol_table.h"
#include "common/ascii_case.h"
#include "tests/support/fake_platform.h"

namespace {

TEST(SymbolHash, IsTheSumOfTheFoldedBytesModulo997) {
  uint32_t seed = 42;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  const std::string alphabet = "AZaz_.?09@`[{~\x7f\x80\x9c\xc1\xe1\xfa\xff";
  for (int round = 0; round < 20000; ++round) {
    std::string name;
    size_t length = next() % 41;
    for (size_t i = 0; i < length; ++i) {
      name += next() % 2 ? alphabet[next() % alphabet.size()] : char(next() % 256);
    }
    uint32_t sum = 0;
    for (char c : name) sum += common::foldAscii(c);
    ASSERT_EQ(karvelo::symbolHash(name), int(sum % 997)) << round;
  }
}

// A lone "!" defines the local label with the empty name; while it is the
// only label, no name has been stored at all.
TEST(SymbolTable, EmptyNameIsALabelLikeAnyOther) {
  karvelo::SymbolTable table;
  bool inserted = false;
  table.findOrInsert("", 7, inserted);
  EXPECT_TRUE(inserted);
  table.findOrInsert("", 8, inserted);
  EXPECT_FALSE(inserted);
  ASSERT_NE(table.find(""), nullptr);
  EXPECT_EQ(*table.find(""), 7);
  EXPECT_EQ(table.find("A"), nullptr);
}

TEST(SymbolTable, NamesDifferingOutsideTheLettersStayApart) {
  karvelo::SymbolTable table;
  bool inserted = false;
  // Pairs that differ only in bit 5 of a byte that is not a letter.
  const char* names[] = {"X@", "X`", "LONG_NAME[1]", "LONG_NAME{1}", "A_B", "A\x7f" "B", "\xc1", "\xe1"};
  int32_t value = 0;
  for (const char* name : names) {
    table.findOrInsert(name, ++value, inserted);
    EXPECT_TRUE(inserted) << name;
  }
  EXPECT_EQ(table.size(), 8u);
  value = 0;
  for (const char* name : names) {
    const int32_t* found = table.find(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(*found, ++value) << name;
  }
  // Letters alone fold.
  ASSERT_NE(table.find("long_name[1]"), nullptr);
  EXPECT_EQ(*table.find("long_name[1]"), 3);
  EXPECT_EQ(*table.find("x`"), 2);
  table.findOrInsert("a_b", 99, inserted);
  EXPECT_FALSE(inserted);
}

}  // namespace
