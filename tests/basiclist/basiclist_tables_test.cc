// The keyword and character-name tables, checked against the rules they are
// made from, and the way one line's bytes are written in and out of quotes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "basiclist/char_name_table.h"
#include "basiclist/keyword_table.h"
#include "basiclist/program_decoder.h"

namespace {

using pembrix::decodeLineText;

const char* const KEYWORDS =
    "END FOR NEXT DATA INPUT# INPUT DIM READ LET GOTO RUN IF RESTORE GOSUB RETURN REM "
    "STOP ON WAIT LOAD SAVE VERIFY DEF POKE PRINT# PRINT CONT LIST CLR CMD SYS OPEN "
    "CLOSE GET NEW TAB( TO FN SPC( THEN NOT STEP + - * / ^ AND "
    "OR > = < SGN INT ABS USR FRE POS SQR RND LOG EXP COS SIN "
    "TAN ATN PEEK LEN STR$ VAL ASC CHR$ LEFT$ RIGHT$ MID$ GO";

std::vector<std::string> expectedKeywords() {
  std::vector<std::string> words;
  std::istringstream in(KEYWORDS);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The name of a code inside quotes, built from the rules of the Commodore
// character set rather than copied from the table.
std::string expectedName(int c) {
  static const char* const controls[32] = {
      "{CTRL-@}", "{CTRL-A}", "{CTRL-B}", "{CTRL-C}", "{CTRL-D}", "{WHITE}", "{CTRL-F}", "{CTRL-G}",
      "{DISABLE S-C}", "{ENABLE S-C}", "{CTRL-J}", "{CTRL-K}", "{CTRL-L}", "{CR}", "{LOWER}", "{CTRL-O}",
      "{CTRL-P}", "{DOWN}", "{RVS-ON}", "{HOME}", "{DEL}", "{CTRL-U}", "{CTRL-V}", "{CTRL-W}",
      "{CTRL-X}", "{CTRL-Y}", "{CTRL-Z}", "{27}", "{RED}", "{RIGHT}", "{GREEN}", "{BLUE}"};
  static const char* const shifted[32] = {
      "{128}", "{ORANGE}", "{130}", "{131}", "{132}", "{F1}", "{F3}", "{F5}",
      "{F7}", "{F2}", "{F4}", "{F6}", "{F8}", "{S-CR}", "{UPPER}", "{143}",
      "{BLACK}", "{UP}", "{RVS-OFF}", "{CLEAR}", "{INSERT}", "{BROWN}", "{PINK}", "{DKGREY}",
      "{MDGREY}", "{LTGREEN}", "{LTBLUE}", "{LTGREY}", "{PURPLE}", "{LEFT}", "{YELLOW}", "{CYAN}"};
  static const char* const graphics[31] = {
      "{C-K}", "{C-I}", "{C-T}", "{C-@}", "{C-G}", "{C-+}", "{C-M}", "{C-\x9C}", "{S-\x9C}", "{C-N}", "{C-Q}",
      "{C-D}", "{C-Z}", "{C-S}", "{C-P}", "{C-A}", "{C-E}", "{C-R}", "{C-W}", "{C-H}", "{C-J}", "{C-L}",
      "{C-Y}", "{C-U}", "{C-O}", "{S-@}", "{C-F}", "{C-C}", "{C-X}", "{C-V}", "{C-B}"};
  if (c < 32) return controls[c];
  if (c == 92) return "\x9C";
  if (c < 95) return std::string(1, char(c));
  if (c == 95) return "{<-}";
  if (c == 96) return "{S-*}";
  if (c <= 122) return std::string("{S-") + char(c - 32) + "}";
  if (c == 123) return "{S-+}";
  if (c == 124) return "{C--}";
  if (c == 125) return "{S--}";
  if (c == 126) return "\xE3";
  if (c == 127) return "{C-*}";
  if (c < 160) return shifted[c - 128];
  if (c == 160) return "{S-SPACE}";
  if (c < 192) return graphics[c - 161];
  if (c < 224) return expectedName(c - 96);
  if (c < 255) return expectedName(c - 64);
  return "\xE3";
}

TEST(KeywordTable, HoldsTheBasicV2TokensInOrder) {
  std::vector<std::string> words = expectedKeywords();
  ASSERT_EQ(words.size(), pembrix::keywordTable.size());
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(i + 128);
    EXPECT_EQ(pembrix::keywordTable[i].token, i + 128);
    EXPECT_EQ(pembrix::keywordTable[i].keyword, words[i]);
  }
}

TEST(CharNameTable, EveryCodeHasItsCommodoreName) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(pembrix::charNameTable[size_t(c)].text, expectedName(c));
  }
}

// Every code after an opening quote is written under its name; the quote
// itself closes the string and comes out as a plain quote.
TEST(LineText, EveryCodeInsideQuotesIsWrittenByName) {
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    std::string line = {'"', char(c)};
    EXPECT_EQ(decodeLineText(line), "\"" + expectedName(c));
  }
}

// Outside quotes: characters as they are, keywords written out with the
// blank rule, pi as the code page 437 byte and every other code as its number.
TEST(LineText, EveryCodeOutsideQuotes) {
  std::vector<std::string> words = expectedKeywords();
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    std::string alone, afterLetter;
    if (c >= 32 && c <= 127) {
      alone = std::string(1, char(c));
      afterLetter = "A" + alone;
    } else if (c >= 128 && c <= 203) {
      alone = words[size_t(c - 128)] + " ";
      afterLetter = "A " + alone;
    } else if (c == 255) {
      alone = "\xE3";
      afterLetter = "A" + alone;
    } else {
      alone = "{" + std::to_string(c) + "}";
      afterLetter = "A" + alone;
    }
    EXPECT_EQ(decodeLineText(std::string(1, char(c))), alone);
    EXPECT_EQ(decodeLineText(std::string("A") + char(c)), afterLetter);
  }
}

TEST(LineText, BlankRuleAndQuoteMode) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"\x99\x20\x22\x48\x49\x22", "PRINT  \"HI\""},
      {"\x8B\x41\xB2\x31\xA7\x89\x31\x30", "IF A = 1 THEN GOTO 10"},
      {"\x99\x22\x93\x41\x22", "PRINT \"{CLEAR}A\""},
      {"\x99\x99", "PRINT PRINT "},              // one blank between two keywords
      {"\xFF\x99", "\xE3PRINT "},                 // none after pi
      {"\xCC\x99\xFE\x80", "{204}PRINT {254}END "},  // none after the high codes
      {"\x01\x99", "{1} PRINT "},                 // a control code counts as a character
      {"\x20\x99\x20", "  PRINT  "},              // stored blanks are kept
      {"\x22\x93\x22\x99", "\"{CLEAR}\" PRINT "},  // the closing quote is a character
      {"\x8F\x22\x41\x22\x99", "REM \"A\" PRINT "},  // tokens after REM are expanded too
      {"\x22\x99", "\"{LTGREEN}"},                // a token inside quotes is a character
      {"\x41\x00\x42", "A"},                      // a zero byte ends the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decodeLineText(c.bytes), c.text);
  }
}

}  // namespace
