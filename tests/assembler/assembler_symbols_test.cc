// The label table in process: the chain a name belongs to, and lookups that
// ignore the case of the ASCII letters and nothing else.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/core/assembler_state.h"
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

// Many names through several growths of the index, looked up in any case,
// present or not, and the table emptied and filled again, also after a few
// names, which shrinks the index: what a map of the folded names holds.
TEST(SymbolTable, LargeTablesAgreeWithAMapOfFoldedNames) {
  karvelo::SymbolTable table;
  uint32_t seed = 1992;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.?";
  auto randomName = [&] {
    std::string name;
    const size_t length = 1 + next() % (next() % 4 == 0 ? 40 : 12);
    for (size_t i = 0; i < length; ++i) name += letters[next() % letters.size()];
    return name;
  };
  auto folded = [](std::string name) {
    for (char& c : name) c = char(common::foldAscii(c));
    return name;
  };
  auto otherCase = [&](std::string name) {
    for (char& c : name) {
      if (next() % 2 == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = char(c ^ 0x20);
    }
    return name;
  };
  auto lookUp = [&](const std::string& name) -> const int32_t* { return table.find(name); };
  for (const int32_t labels : {60000, 60000, 5, 20000}) {
    std::map<std::string, int32_t> expected;
    std::vector<std::string> names;
    for (int32_t value = 0; value < labels; ++value) {
      std::string name = randomName();
      bool inserted = false;
      int32_t* stored = table.findOrInsert(name, value, inserted);
      const bool isNew = expected.emplace(folded(name), value).second;
      ASSERT_EQ(inserted, isNew) << name;
      ASSERT_EQ(*stored, expected[folded(name)]) << name;
      names.push_back(name);
      if (value % 3 == 0) {
        const std::string probe = next() % 2 ? otherCase(names[next() % names.size()]) : randomName();
        const int32_t* found = lookUp(probe);
        auto it = expected.find(folded(probe));
        if (it == expected.end()) {
          ASSERT_EQ(found, nullptr) << probe;
        } else {
          ASSERT_NE(found, nullptr) << probe;
          ASSERT_EQ(*found, it->second) << probe;
        }
      }
    }
    ASSERT_EQ(table.size(), expected.size());
    for (const std::string& name : names) {
      const int32_t* found = lookUp(otherCase(name));
      ASSERT_NE(found, nullptr) << name;
      ASSERT_EQ(*found, expected[folded(name)]) << name;
    }
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(lookUp(names.front()), nullptr);
  }
}

// An assignment takes the value of the label found first since the last one
// when it names that label, written as it was defined; any other name, or a
// label written otherwise, gets nothing and goes through the table.
TEST(SymbolTable, TheFirstLabelFoundServesOnlyItsOwnName) {
  karvelo::SymbolTable table;
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::vector<std::string> names;
  for (int32_t value = 0; value < 300; ++value) {
    names.push_back("L" + std::to_string(value) + std::string(next() % 12, 'x'));
    bool inserted = false;
    table.findOrInsert(names.back(), value, inserted);
  }
  auto pick = [&] {
    std::string name = next() % 5 == 0 ? "NONE" + std::to_string(next() % 9) : names[next() % names.size()];
    if (next() % 4 == 0) name[0] = 'l';
    return name;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string* firstFound = nullptr;
    std::vector<std::string> probes;
    for (size_t i = next() % 4; i > 0; --i) probes.push_back(pick());
    for (const std::string& probe : probes) {
      if (table.find(probe) && !firstFound) firstFound = &probe;
    }
    const std::string name = next() % 2 && firstFound ? *firstFound : pick();
    int32_t* taken = table.takeFirstFound(name);
    const bool asDefined = firstFound && common::equalsIgnoreCase(*firstFound, name) && name[0] == 'L';
    ASSERT_EQ(taken != nullptr, asDefined) << name << " round " << round;
    if (taken) {
      ASSERT_EQ(taken, table.find(name)) << name;
      ASSERT_EQ(table.takeFirstFound(name), taken) << name;
    }
    ASSERT_EQ(table.takeFirstFound(name), nullptr) << name;
  }
}

}  // namespace
