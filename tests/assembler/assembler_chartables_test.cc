// The two tables from PC characters to Commodore codes.

#include <gtest/gtest.h>

#include "assembler/expr/char_tables.h"

namespace {

using karvelo::petsciiTable;
using karvelo::screenCodeTable;

// Every entry against the rules: blank to "z" keep their PETSCII code; the
// screen codes fold @..._ to $00..$1F and `..DEL to $40..$5F; seven special
// characters map to Commodore graphics; all else is $00.
TEST(CharTables, EveryEntry) {
  // The special characters: card suits, pound sign, shade block, pi.
  struct Special {
    int code, petscii, screen;
  };
  const Special specials[] = {{0x03, 0x73, 0x53}, {0x04, 0x7A, 0x5A}, {0x05, 0x78, 0x58}, {0x06, 0x61, 0x41},
                              {0x9C, 0x5C, 0x1C}, {0xB1, 0xA6, 0x66}, {0xE3, 0x7E, 0x5E}};
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    int petscii = (c >= 0x20 && c <= 0x7A) ? c : 0;
    int screen = 0;
    if (c >= 0x20 && c <= 0x3F) screen = c;
    if (c >= 0x40 && c <= 0x5F) screen = c - 0x40;
    if (c >= 0x60 && c <= 0x7F) screen = c - 0x20;
    for (const Special& s : specials) {
      if (s.code == c) {
        petscii = s.petscii;
        screen = s.screen;
      }
    }
    EXPECT_EQ(petsciiTable[size_t(c)], petscii);
    EXPECT_EQ(screenCodeTable[size_t(c)], screen);
  }
}

}  // namespace
