// The byte search and the masks against a plain loop, for every length
// around the sixteen-byte steps and every position of a match.

#include <gtest/gtest.h>

#include <string>

#include "common/byte_scan.h"

namespace {

TEST(ByteScan, FirstOfAndMaskAgreeWithAPlainSearch) {
  for (size_t length = 0; length <= 70; ++length) {
    for (size_t hit = 0; hit <= length; ++hit) {
      for (char c : std::string(";\"\x7f") + '\0') {
        // Matching bytes just past the end must not count.
        std::string buffer(length, 'x');
        buffer += std::string(20, ';');
        if (hit < length) buffer[hit] = c;
        size_t found = common::findFirstOf(buffer.data(), length, ';', '"', '\x7f', '\0');
        ASSERT_EQ(found, hit) << "length " << length << " hit " << hit << " char " << int(c);
        if (length <= 64) {
          const uint64_t mask = common::maskOf(buffer.data(), length, ';', '"', '\x7f', '\0');
          ASSERT_EQ(mask, hit < length ? uint64_t(1) << hit : 0) << "length " << length << " hit " << hit;
        }
      }
    }
  }
}

}  // namespace
