// The data directives: byte lists with their four string treatments, word
// lists, HEX and DS, with forward references and the errors they report.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/assemble.h"

namespace {

using testing_support::stats;
using testing_support::errorBlock;
using testing_support::errors;
using testing_support::assemble;
using testing_support::hexBytes;

struct BytesCase {
  const char* source;
  const char* bytes;  // as hexBytes shows them
};

// Each source assembles without any message into exactly these bytes.
void expectClean(const BytesCase* begin, const BytesCase* end) {
  for (const BytesCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->source);
    auto result = assemble(c->source);
    EXPECT_EQ(c->bytes, hexBytes(result.object));
    EXPECT_EQ(stats(result.object.size()), result.out);
    EXPECT_EQ(0, result.status);
  }
}

TEST(ByteList, StringsItemsAndCharacterTables) {
  const BytesCase cases[] = {
      {" DB \"AB\",0\n", "41 42 00"},
      {" DB \"A,B\"\n", "41 2C 42"},             // a comma inside quotes does not split
      {" DB \"AB\" ,0\n", "41 42 22 20 00"},     // the blank after the quote keeps it in the string
      {" DB \"AB\"x,0\n", "41 42 22 78 00"},     // so does text after it
      {" DB \"abc\n", "61 62 63"},               // no closing quote
      {" DB \"\n", ""},                          // a lone quote is an empty string
      {" DB   1,  2\n", "01 02"},                // blanks before an item are skipped
      {" DB \"{~\"\n", "00 00"},                 // PETSCII has no braces or tilde
      {" CBM \"{~\"\n", "5B 5E"},
      {" CBM \"AZ az\"\n", "01 1A 20 41 5A"},
      {" DB \"\x9c\"\n", "5C"},                  // the PC pound sign
      {" CBM \"\x9c\xb1\xe3\"\n", "1C 66 5E"},   // bytes above $7F index the tables unsigned
      {" DB \"\x03\x04\x05\x06\x09\"\n", "73 7A 78 61 00"},
      {" CBM \"\x03\x04\x05\x06\x09\"\n", "53 5A 58 41 00"},
      {" STRING \"HI\",1\n", "48 49 00 01"},
      {" STRING \"\",5\n", "00 05"},             // no zero after a number
      {" DC \"HI\"\n", "48 C9"},
      {" DC \"H\"\n", "C8"},
      {" DC \"\"\n", "80"},
      {" DC 1,\"\x9c\"\n", "01 DC"},
      {" DB 255,-128\n", "FF 80"},
      {" DB 'a',\"a\",'{'\n", "61 61 00"},       // a character constant goes through PETSCII too
      {" CBM 'a',1\n", "61 01"},                 // numbers and constants are not screen codes
      {" BYTE\n", "00"},
      {" .byte 7\n", "07"},
      {" DB\n", ""},
      {" defm \"x\"\n .TEXT \"y\"\n .ascii \"z\"\n ASC 1\n STR 2\n", "78 79 7A 01 02"},
  };
  expectClean(std::begin(cases), std::end(cases));
}

TEST(ByteList, RepeatedListDefinesItsLabelOnce) {
  auto result = assemble(" REPEAT 3\nM DB 1,2\n DW M\n");
  EXPECT_EQ("01 02 01 02 01 02 00 02", hexBytes(result.object));
  EXPECT_EQ(stats(8), result.out);
}

TEST(WordList, PartsAndWidths) {
  const BytesCase cases[] = {
      {" DW $1234,5\n", "34 12 05 00"},
      {" DH $1234\n", "12"},
      {" DL $1234\n", "34"},
      {" DW $12345\n", "45 23"},                 // higher bits are dropped
      {" DW -1\n", "FF FF"},
      {" .word 1, 2\n DEFW 3\n DFW 4\n", "01 00 02 00 03 00 04 00"},
      {" DLOW $1234,$5678\n DHIGH $1234,$5678\n", "34 78 12 56"},
      {" DW\n", ""},
  };
  expectClean(std::begin(cases), std::end(cases));
}

TEST(ForwardReference, ListItemsArePatchedWhenTheirLabelsAreKnown) {
  // !loc is resolved when LATER, a global label, ends the local scope; LATER
  // itself at the end of the run. The deferred byte takes the low bits
  // without a range check.
  auto result = assemble(
      " DW LATER,!loc\n"
      " DL LATER\n"
      " DH LATER\n"
      " DB !loc,BIG\n"
      "!loc DB $AA\n"
      "LATER EQU $1234\n"
      "BIG EQU 300\n");
  EXPECT_EQ("34 12 08 02 34 12 08 2C AA", hexBytes(result.object));
  EXPECT_EQ(stats(9), result.out);
}

TEST(ForwardReference, UndefinedItemsKeepTheirPlaceholders) {
  auto result = assemble(" DB 1,NOWHERE\n DW NOWHERE+1\n");
  EXPECT_EQ("01 00 00 00", hexBytes(result.object));
  // Most recent first; each DW byte has its own record.
  EXPECT_EQ("\n*** NOWHERE+1\n*** Label not found\n*** In line 2 of file prog.ASM at location 515\n"
            "\n*** NOWHERE+1\n*** Label not found\n*** In line 2 of file prog.ASM at location 514\n"
                "\n*** NOWHERE\n*** Label not found\n*** In line 1 of file prog.ASM at location 513\n"
                "3 ERRORS WERE REPORTED\n" + stats(4),
            result.out);
  EXPECT_EQ(1, result.status);
}

TEST(ByteList, ValuesOutOfRangeAreReportedAndLeftOut) {
  struct Case {
    const char* line;
    const char* bytes;
    int location;         // of the error block
    const char* detail;   // the value line
  };
  const Case cases[] = {
      {" DB 1,256,2", "01 02", 513, "*** (256) for DB\n"},
      {" CBM -129", "", 512, "*** (-129) for DB\n"},
      {" STRING \"A\",$10000", "41 00", 514, "*** (65536) for DB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto result = assemble(std::string(c.line) + "\n");
    EXPECT_EQ(c.bytes, hexBytes(result.object));
    EXPECT_EQ(errorBlock(c.line, "Argument is the wrong size", 1, c.location) + c.detail + "1 ERROR WAS REPORTED\n" +
                  stats(result.object.size()),
              result.out);
  }
}

TEST(Hex, DigitPairs) {
  const BytesCase clean[] = {
      {" HEX 0A1b ff\n", "0A 1B FF"},
      {" HEX 0a\t 1B\n", "0A 1B"},
      {" HEX 0A1\n", "0A"},  // a last single digit is ignored
      {" HEX\n", ""},
  };
  expectClean(std::begin(clean), std::end(clean));

  struct Case {
    const char* line;
    const char* bytes;
  };
  const Case bad[] = {
      {" HEX 0 A", ""},       // a blank inside a pair
      {" HEX 0A,1B", "0A"},   // commas are no separators; bytes before stay
      {" HEX 0G", ""},
      {" HEX $0A", ""},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.line);
    auto result = assemble(std::string(c.line) + "\n");
    EXPECT_EQ(c.bytes, hexBytes(result.object));
    int location = 512 + int(result.object.size());
    EXPECT_EQ(errorBlock(c.line, "Bad character in hex constant", 1, location) + "1 ERROR WAS REPORTED\n" +
                  stats(result.object.size()),
              result.out);
  }
}

TEST(Ds, CountAndFill) {
  const BytesCase cases[] = {
      {" DS 3,$EA\n", "EA EA EA"},
      {" DS 3\n", "00 00 00"},
      {" DS 0\n", ""},
      {" DS -5\n", ""},
      {" DS 2,$1FF\n", "FF FF"},
      {" DS 2,1,7\n", "01 01"},           // further items are evaluated and ignored
      {" DS\n", ""},
      {"L DS 2\n DW L,*\n", "00 00 00 02 04 02"},  // the label names the first byte
      {" DEFS 1\n DFS 1,1\n .block 1,2\n", "00 01 02"},
  };
  expectClean(std::begin(cases), std::end(cases));
}

TEST(Ds, ForwardItemsReportAndGiveWayToTheNext) {
  auto result = assemble(" DS LATER,5\nLATER\n");
  EXPECT_EQ("00 00 00 00 00", hexBytes(result.object));
  EXPECT_EQ(errorBlock(" DS LATER,5", "Forward reference in DS", 1, 512) + "1 ERROR WAS REPORTED\n" + stats(5),
            result.out);
}

TEST(Ds, LargeBlocks) {
  auto one = assemble(" DS 40000,1\n");
  EXPECT_EQ(std::string(40000, '\x01'), one.object);
  EXPECT_EQ(stats(40000), one.out);

  // The second block runs past the end of the image: what fits is kept, the
  // rest is dropped and reported once, and the location counter still
  // counts every byte (80512 shows as its low 16 bits).
  auto two = assemble(" DS 40000,1\n DS 40000,2\n DB 256\n");
  EXPECT_EQ(std::string(40000, '\x01') + std::string(65024 - 40000, '\x02'), two.object);
  EXPECT_EQ("*** Output outside the memory image $0200-$FFFF ***\n" +
                errorBlock(" DB 256", "Argument is the wrong size", 3, 80512 & 0xFFFF) +
                "*** (256) for DB\n2 ERRORS WERE REPORTED\n" + stats(65024),
            two.out);

  // The largest counts below the forward markers finish at once, also when
  // repeated many times.
  std::string source;
  for (int i = 0; i < 1000; ++i) source += " DS 99999997\n";
  auto huge = assemble(source + " DB 256\n");
  EXPECT_EQ(65024u, huge.object.size());
  const long location = (512 + 1000L * 99999997L) & 0xFFFF;
  EXPECT_NE(std::string::npos,
            huge.out.find(errorBlock(" DB 256", "Argument is the wrong size", 1001, int(location))))
      << huge.out;
}

}  // namespace
