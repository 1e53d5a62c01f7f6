// cbmfile's tokenizer against a model of the C64's own line editor: random
// programs typed the way the C64 stores them list through pembrix's decoder
// and tokenise back byte for byte; the listing's forms, the names shared by
// two codes, the exceptions and the errors.

#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basiclist/char_name_table.h"
#include "basiclist/keyword_table.h"
#include "basiclist/program_decoder.h"
#include "cbmfile/listing_forms.h"
#include "cbmfile/tokenizer.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr uint8_t DATA = 131;
constexpr uint8_t REM = 143;
constexpr uint8_t PRINT = 153;

// The model of the editor. typed holds the codes the screen editor hands to
// BASIC for a line (after the line number): what it reads back from the
// screen, so pi is 255 and a SHIFT letter 193 to 218. BASIC's tokeniser then
// drops every code from 128 to 254 outside quotes and REM, keeps pi, stores
// blanks, digits, ":" and ";" as they are, turns "?" into PRINT and every
// keyword into its token (the first of the token table that matches), copies
// a string up to its closing quote, the rest of the line after REM, and the
// characters after DATA up to a colon.
std::string editorStores(std::string_view typed) {
  std::string stored;
  bool data = false;
  size_t x = 0;
  while (x < typed.size()) {
    const uint8_t c = uint8_t(typed[x]);
    if (c >= 128 && c != 255) {
      ++x;
      continue;
    }
    uint8_t b = c;
    ++x;
    if (c == '"') {
      stored.push_back('"');
      while (x < typed.size() && typed[x] != '"') stored.push_back(typed[x++]);
      if (x == typed.size()) break;
      ++x;
    } else if (c != ' ' && c != 255 && !data && c == '?') {
      b = PRINT;
    } else if (c != ' ' && c != 255 && !data && !(c >= '0' && c < '<')) {
      for (const pembrix::KeywordRow& row : pembrix::keywordTable) {
        if (typed.substr(x - 1).starts_with(row.keyword)) {
          b = row.token;
          x += row.keyword.size() - 1;
          break;
        }
      }
    }
    stored.push_back(char(b));
    if (b == ':') data = false;
    if (b == DATA) data = true;
    if (b == REM) {
      stored.append(typed.substr(x));
      break;
    }
  }
  return stored;
}

// The codes a typed line can hold between quotes: the control keys (as
// reversed characters), letters, digits and punctuation, the SHIFT and
// Commodore graphics and pi; 0 and 13 would end the line, 34 the string.
std::vector<uint8_t> quotedCodes() {
  std::vector<uint8_t> codes;
  for (unsigned c = 1; c < 256; ++c) {
    bool typed = (c < 96 && c != 13 && c != 34) || (c >= 128 && c <= 221) || c == 223 || c == 255;
    if (typed) codes.push_back(uint8_t(c));
  }
  return codes;
}

// Codes typed outside quotes that the editor keeps: ASCII from the blank to
// the left arrow (no quote) and pi.
std::vector<uint8_t> plainCodes() {
  std::vector<uint8_t> codes;
  for (unsigned c = 32; c < 96; ++c) {
    if (c != '"') codes.push_back(uint8_t(c));
  }
  codes.push_back(255);
  return codes;
}

// Random typed lines made of keywords, names, numbers, punctuation, strings,
// DATA parts and a REM at the end.
class TypedLines {
 public:
  explicit TypedLines(unsigned seed) : random_(seed) {}

  std::string line() {
    std::string typed;
    const int parts = pick(1, 8);
    for (int p = 0; p < parts && typed.size() < 70; ++p) {
      switch (pick(0, 9)) {
        case 0: case 1: case 2: typed += keyword(); break;
        case 3: typed += char('A' + pick(0, 25)); break;
        case 4: typed += std::to_string(pick(0, 65535)); break;
        case 5: typed += char(any(plain_)); break;
        case 6: typed += string(); break;
        case 7: typed += "DATA" + dataPart(); break;
        case 8: typed += ' '; break;
        default: typed += "?"; break;
      }
    }
    if (pick(0, 5) == 0) typed += "REM" + remPart();
    // A string may be left open at the end of the line, which closes it.
    if (pick(0, 6) == 0) typed += string().substr(0, size_t(pick(1, 8)));
    if (typed.size() > 80) typed.resize(80);
    // The screen editor leaves out the blanks at the end of a screen line.
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    return typed;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  uint8_t any(const std::vector<uint8_t>& codes) { return codes[size_t(pick(0, int(codes.size()) - 1))]; }
  std::string keyword() { return std::string(pembrix::keywordTable[size_t(pick(0, 75))].keyword); }

  std::string string() {
    std::string s = "\"";
    for (int n = pick(0, 12); n > 0; --n) s += char(any(quoted_));
    return s + '"';
  }
  std::string dataPart() {
    std::string s;
    for (int n = pick(0, 10); n > 0; --n) {
      uint8_t c = any(plain_);
      s += pick(0, 6) == 0 ? string() : std::string(1, char(c));
    }
    if (pick(0, 1) == 0) s += ':';
    return s;
  }
  // After REM: the characters typed outside quotes, with the SHIFT and
  // Commodore graphics that pembrix writes as numbers (not those it writes as
  // keywords), and strings.
  std::string remPart() {
    std::string s;
    for (int n = pick(0, 12); n > 0; --n) {
      int kind = pick(0, 5);
      if (kind == 0) s += string();
      else if (kind == 1) s += char(pick(204, 221));
      else s += char(any(plain_));
    }
    return s;
  }

  std::mt19937 random_;
  std::vector<uint8_t> quoted_ = quotedCodes();
  std::vector<uint8_t> plain_ = plainCodes();
};

struct Line {
  unsigned number;
  std::string text;
};

// The program file of lines, linked as the C64 links them for load.
std::string linkProgram(const std::vector<Line>& lines, uint16_t load) {
  std::string bytes;
  for (const Line& line : lines) {
    uint32_t next = load + uint32_t(bytes.size()) + 4 + uint32_t(line.text.size()) + 1;
    bytes += char(next & 0xFF);
    bytes += char(next >> 8);
    bytes += char(line.number & 0xFF);
    bytes += char(line.number >> 8);
    bytes += line.text;
    bytes += '\0';
  }
  return bytes + std::string(2, '\0');
}

// pembrix's listing of a program file.
std::string listing(const std::string& program) {
  testing_support::FakeFileSystem files;
  files.files["p"] = program;
  std::ostringstream out;
  EXPECT_TRUE(pembrix::listProgram(*files.openRead("p"), out));
  return out.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The program tokenised from text, or the error's message with its place.
std::string tokenized(const std::string& text, uint16_t load = 0x0801) {
  auto result = cbmfile::tokenizeListing(lines(text), load);
  if (auto* error = std::get_if<cbmfile::ListingError>(&result)) {
    return "error " + std::to_string(error->line) + ":" + std::to_string(error->column) + " " + error->message;
  }
  return std::get<cbmfile::TokenizedProgram>(result).bytes;
}

// The bytes of one line's text, tokenised from "10 " and text.
std::string lineBytes(const std::string& text) {
  std::string program = tokenized("10 " + text);
  if (program.starts_with("error")) return program;
  return program.substr(4, program.size() - 7);
}

TEST(CbmfileTokenize, RandomProgramsTypedOnTheC64ComeBackByteForByte) {
  TypedLines typed(20261225);
  std::mt19937 random(7);
  std::set<uint8_t> tokens;
  std::set<uint8_t> quoted;
  std::set<unsigned> numbers;
  for (int program = 0; program < 400; ++program) {
    SCOPED_TRACE(program);
    const uint16_t load = std::array<uint16_t, 3>{0x0801, 0x1001, 0x0401}[size_t(program % 3)];
    std::vector<Line> lines;
    unsigned number = program % 2 == 0 ? 0 : unsigned(random() % 1000);
    const int count = int(random() % 40) + 1;
    for (int n = 0; n < count && number <= cbmfile::HIGHEST_LINE_NUMBER; ++n) {
      std::string text = editorStores(typed.line());
      // Blanks and digits after the line number belong to the number; a line
      // with no text deletes the line.
      if (text.empty() || text[0] == ' ' || (text[0] >= '0' && text[0] <= '9')) continue;
      lines.push_back(Line{number, text});
      number += unsigned(random() % (program % 5 == 0 ? 9000 : 100)) + 1;
    }
    if (program % 7 == 0 && (lines.empty() || lines.back().number < cbmfile::HIGHEST_LINE_NUMBER)) {
      lines.push_back(Line{cbmfile::HIGHEST_LINE_NUMBER, "\x80"});  // 63999 END
    }
    for (const Line& line : lines) {
      numbers.insert(line.number);
      bool inQuotes = false;
      for (char ch : line.text) {
        uint8_t b = uint8_t(ch);
        if (b == '"') inQuotes = !inQuotes;
        if (inQuotes && b != '"') quoted.insert(b);
        if (!inQuotes && b >= pembrix::FIRST_KEYWORD_TOKEN && b <= pembrix::LAST_KEYWORD_TOKEN) tokens.insert(b);
      }
    }
    const std::string file = linkProgram(lines, load);
    const std::string listed = listing(file);
    ASSERT_EQ(file, tokenized(listed, load)) << listed;
    EXPECT_EQ(listed, listing(tokenized(listed, load)));
  }
  // The corpus holds what it is meant to hold.
  EXPECT_EQ(pembrix::keywordTable.size(), tokens.size());
  EXPECT_EQ(quotedCodes().size(), quoted.size());
  EXPECT_TRUE(numbers.count(0) && numbers.count(cbmfile::HIGHEST_LINE_NUMBER));
}

TEST(CbmfileTokenize, ReadsTheListingInEveryFormPembrixAndEditorsWriteIt) {
  // (Line ends are the command's to read: see the end-to-end tests.)
  const std::string program = tokenized("10 PRINT \"\xE3\x9C{CLEAR}\":A=\xE3\n20 REM \\\n");
  ASSERT_FALSE(program.starts_with("error")) << program;
  for (const std::string& text : std::vector<std::string>{
           "\nFILE: PROG.C64\n10 PRINT \"\xE3\x9C{CLEAR}\":A=\xE3\n20 REM \\\n",  // pembrix's own output
           "10 PRINT \"\xE3\x9C{clear}\":A=\xE3\n20 REM \\\n",                     // a name in small letters
           "10 PRINT \"\xCF\x80\xC2\xA3{CLEAR}\":A=\xCF\x80\n\n20 REM \\",        // UTF-8, an empty line
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(program, tokenized(text));
  }
}

TEST(CbmfileTokenize, TokenisesAsTheC64DoesAndDropsTheListersBlanks) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  const Case cases[] = {
      {"GOTO 10", "\x89" "10"},                  // GOTO before GO
      {"GO TO 10", "\xCB\xA4" "10"},             // GO, then TO: the blank is the lister's
      {"GO  TO 10", "\xCB \xA4" "10"},           // one blank typed between them
      {"INPUT# 1,A", "\x84" "1,A"},              // INPUT# before INPUT
      {"INPUT #1", "\x85#1"},
      {"?A", "\x99" "A"},                         // ? is PRINT, typed blanks stay
      {"? A", "\x99 A"},
      {"A = 1", "A\xB2" "1"},                     // operators are tokens, blanks on both sides the lister's
      {"A=1", "A\xB2" "1"},                       // typed without them
      {"A  = 1", "A \xB2" "1"},
      {"PRINTA", "\x99" "A"},                     // keywords inside names, as the C64 finds them
      {"IF A THEN PRINT", "\x8B" "A\xA7\x99"},
      {"PRINT \"PRINT\"", "\x99\"PRINT\""},       // not inside quotes
      {"REM PRINT \"{CLEAR}\"", "\x8FPRINT \"\x93\""},
      {"DATA PRINT,?:PRINT", "\x83PRINT,?:\x99"},  // DATA up to the colon
      {"DATA \":\",X:?", "\x83\":\",X:\x99"},      // a colon inside quotes does not end it
      {"POKE 53280,{204}\xE3", "\x97" "53280,\xCC\xFF"},
      {"A\\~{ 1}", "A\\~{ 1}"},                   // the bytes 92 and 126 outside quotes, a brace as itself
      {"\"{S-A}{C-K}{S-SPACE}{C-*}\xE3{RVS-ON}{27}\"", "\"\xC1\xA1\xA0\xDF\xFF\x12\x1B\""},
      {"\"{DISABLE S-C}{C-\x9C}{S-\x9C}\x9C", "\"\x08\xA8\xA9\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.bytes, lineBytes(c.text));
  }
}

TEST(CbmfileTokenize, ANameOfTwoCodesStandsForTheCodeTheKeyboardTypes) {
  struct Case {
    const char* name;
    uint8_t code;
  };
  const Case cases[] = {{"{S-*}", 192},     {"{S-A}", 193}, {"{S-Z}", 218}, {"{S-+}", 219}, {"{C--}", 220},
                        {"{S--}", 221},     {"\xE3", 255},  {"{C-*}", 223}, {"{S-SPACE}", 160},
                        {"{C-K}", 161},     {"{C-V}", 190}, {"{C-B}", 191}, {"{CLEAR}", 147}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, cbmfile::codeOfName(c.name));
  }
  // Every name the lister shares between codes has exactly one code that a
  // key types between quotes.
  const std::vector<cbmfile::SharedName> shared = cbmfile::sharedNames();
  EXPECT_EQ(63u, shared.size());
  for (const cbmfile::SharedName& name : shared) {
    SCOPED_TRACE(std::string(name.text));
    int typed = 0;
    for (uint8_t code : name.codes) typed += cbmfile::typedInQuotes(code) ? 1 : 0;
    EXPECT_EQ(1, typed);
  }
}

TEST(CbmfileTokenize, ListingsThatReadAsTypedLettersComeBackAsTheLetters) {
  // A SHIFT A after REM is the token of ATN to pembrix, the same text as the
  // letters; a SHIFT X typed inside PRINT is dropped by the editor and leaves
  // the letters of the keyword.
  const std::string remGraphic = linkProgram({{10, "\x8F\xC1"}}, 0x0801);
  const std::string dropped = linkProgram({{10, editorStores("PRI\xD8NT")}}, 0x0801);
  EXPECT_EQ("10 REM ATN \n", listing(remGraphic));
  EXPECT_EQ(linkProgram({{10, "\x8F" "ATN "}}, 0x0801), tokenized(listing(remGraphic)));
  EXPECT_EQ("10 PRINT\n", listing(dropped));
  EXPECT_EQ(linkProgram({{10, "\x99"}}, 0x0801), tokenized(listing(dropped)));
  // Either way the listing of the result is the listing again.
  EXPECT_EQ(listing(remGraphic), listing(tokenized(listing(remGraphic))));
}

TEST(CbmfileTokenize, ErrorsNameTheLineAndTheColumn) {
  const std::string longLine = "10 REM" + std::string(250, 'X');
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"10 PRINT \"{FOO}\"", "error 1:11 unknown name {FOO}"},
      {"10 PRINT \"{CLEAR\"", "error 1:11 \"{\" without \"}\" inside quotes"},
      {"10 PRINT \"a\"", "error 1:11 \"a\" is not written as itself inside quotes"},
      {"10 PRINT \"{CTRL-@}\"", "error 1:11 {CTRL-@} (code 0) would end the line"},
      {"10 PRINT {CLEAR}", "error 1:10 {CLEAR} is written inside quotes only"},
      {"10 PRINT {65}", "error 1:10 {65} is not a number the listing writes outside quotes"},
      {"10 PRINT\tA", "error 1:9 control character 9: the listing writes none"},
      {"10 PRINT \x80", "error 1:10 byte 0x80 is neither the pound nor the pi sign (code page 437 or UTF-8)"},
      {"\n20 END\n10 END", "error 3:1 line number 10 does not follow 20"},
      {"20 END\n20 END", "error 2:1 line number 20 does not follow 20"},
      {"64000 END", "error 1:1 line number above 63999"},
      {"PRINT", "error 1:1 a line number is expected"},
      {"FILE: A\n10 END\nFILE: B", "error 3:1 a second program starts here: tokenize makes one program file"},
      {longLine, "error 1:256 the line is longer than 255 bytes once tokenised"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error, tokenized(c.text));
  }
  // The longest line that fits (255 bytes and the zero link), and a program
  // that ends at $FFFF.
  EXPECT_EQ(255u + 2, tokenized(longLine.substr(0, longLine.size() - 1)).size());
  EXPECT_EQ("error 1:1 the program runs past $FFFF when it is loaded at $FFF9", tokenized("10 END", 0xFFF9));
  EXPECT_EQ(8u, tokenized("10 END", 0xFFF8).size());
}

}  // namespace
