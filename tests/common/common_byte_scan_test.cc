// The byte search and the masks against a plain loop, for every length
// around the sixteen-byte steps and every position of a match.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/byte_scan.h"

namespace {

TEST(ByteScan, FirstOfAndMaskAgreeWithAPlainSearch) {
  for (size_t length = 0; length <= 70; ++length) {
    for (size_t hit = 0; hit <= length; ++hit) {
      for (char c : std::string(";\"\x7f\n\x02\x08\x0b") + '\0') {
        // Matching bytes just past the end must not count.
        std::string buffer(length, 'x');
        buffer += std::string(20, ';');
        if (hit < length) buffer[hit] = c;
        const bool wanted = c == ';' || c == '"' || c == '\x7f' || c == '\0';
        size_t found = common::findFirstOf(buffer.data(), length, ';', '"', '\x7f', '\0');
        ASSERT_EQ(found, wanted ? hit : length) << "length " << length << " hit " << hit << " char " << int(c);
        // (Without the bits of a line feed, NUL finds the bytes 2, 8 and 10 too.)
        const bool loose = c == ';' || c == '"' || c == '\0' || c == '\n' || c == '\x02' || c == '\x08';
        found = common::findFirstOf<'\n'>(buffer.data(), length, '\0', ';', '"');
        ASSERT_EQ(found, loose ? hit : length) << "length " << length << " hit " << hit << " char " << int(c);
        if (length <= 64) {
          const uint64_t mask = common::maskOf(buffer.data(), length, ';', '"', '\x7f', '\0');
          ASSERT_EQ(mask, hit < length && wanted ? uint64_t(1) << hit : 0) << "length " << length << " hit " << hit;
        }
      }
    }
  }
}

// Every byte of sixty-five drawn from a few values, the pair mask of the
// first sixteen and of all four sixteens against the rule written plainly.
TEST(ByteScan, UnpairedMaskAgreesWithAPlainTest) {
  std::mt19937 random(17);
  const char values[] = {'\r', '\n', 'x', '\0', '\x8d', '\r', '\n', '\n', '\n'};
  for (int round = 0; round < 20000; ++round) {
    char bytes[65];
    for (char& b : bytes) b = values[random() % sizeof values];
    uint32_t expected = 0;
    uint32_t expectedAll = 0;
    for (int i = 0; i < 64; ++i) {
      const uint32_t bit = uint32_t(bytes[i] == '\r' && bytes[i + 1] != '\n') << (i % 16);
      if (i < 16) expected |= bit;
      expectedAll |= bit;
    }
    ASSERT_EQ(common::unpairedMask(bytes, '\r', '\n'), expected) << round;
    ASSERT_EQ(common::unpairedMask<4>(bytes, '\r', '\n'), expectedAll) << round;
  }
}

}  // namespace
