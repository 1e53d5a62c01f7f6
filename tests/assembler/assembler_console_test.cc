// The directives that talk to the person and the system: ASK and QUERY fed
// from the fake console, SYSTEM with the recording runner, PRINT, ERROR,
// WARNING and the listing directives, DUMP, INCBIN, OUTPUT and SYMBOL.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/directives/console.h"
#include "tests/support/assemble.h"

namespace {

using testing_support::stats;
using testing_support::errorBlock;
using testing_support::warningBlock;
using testing_support::assemble;
using testing_support::AssembleResult;
using testing_support::FakePlatform;
using testing_support::hexBytes;
using testing_support::runKarvelo;

// Assembles prog.asm into prog.OBJ with the symbol file prog.SYM, so that
// label values can be read back.
AssembleResult assembleWithSymbols(const std::string& source, const std::string& keys = "",
                                   const std::string& input = "") {
  FakePlatform fake;
  fake.files.files["prog.asm"] = source;
  fake.console.keys = keys;
  fake.console.input = input;
  // Both output names are spelled out with their extensions, so the lookups below and in
  // symbolValue can use prog.OBJ and prog.SYM literally.
  AssembleResult result = runKarvelo(fake, {"prog", "prog.OBJ", "prog.SYM"});
  // When the run leaves no object file, result.object stays as runKarvelo returned it.
  auto it = result.files.find("prog.OBJ");
  if (it != result.files.end()) result.object = it->second;
  return result;
}

// The value field of a label's line in prog.SYM, or "missing".
std::string symbolValue(const AssembleResult& result, const std::string& name) {
  auto it = result.files.find("prog.SYM");
  if (it == result.files.end()) return "no symbol file";
  const std::string& text = it->second;
  // The name is matched together with the tab after it and only at the start of a line, so looking
  // for X passes over a label such as XY.
  std::string key = name + "\tequ\t";
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    // A last line without CR LF is taken up to the end of the text. The step of two below then
    // puts pos past the size, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (line.compare(0, key.size(), key) == 0) {
      std::string value = line.substr(key.size());
      // The value is padded with blanks on the left, as in "  512". They are cut so that callers
      // can compare plain digits.
      value.erase(0, value.find_first_not_of(' '));
      return value;
    }
    pos = end + 2;
  }
  return "missing";
}

// An absent file gives a text that is not hex, so a test can tell it from a file that exists but
// is empty, which gives an empty string.
std::string fileOf(const AssembleResult& result, const std::string& name) {
  auto it = result.files.find(name);
  return it == result.files.end() ? "<absent>" : hexBytes(it->second);
}

// --- ASK ---------------------------------------------------------------------

TEST(Ask, TakesTheFirstYOrNAndIgnoresEveryOtherKey) {
  struct Case {
    // A std::string and not a char pointer, because some rows contain NUL bytes. Those rows pass
    // an explicit length, which keeps the bytes after the first NUL.
    std::string keys;
    char echoed;
    const char* value;
  };
  const Case cases[] = {
      {"Y", 'Y', "1"},
      {"abcy", 'Y', "1"},
      {"n", 'N', "0"},
      {"1 \rN", 'N', "0"},
      // An extended key is 0 and a second code; the code never answers,
      // even when it happens to be the code of Y.
      {std::string("\0Y", 2) + "n", 'N', "0"},
      {std::string("\0y\0n", 4) + "y", 'Y', "1"},
      // At the end of input the answer is N.
      {"", 'N', "0"},
      {"xq", 'N', "0"},
      {std::string("\0", 1), 'N', "0"},
  };
  for (const Case& c : cases) {
    // The keys are traced as hex since they include NUL and carriage return.
    SCOPED_TRACE(hexBytes(c.keys));
    auto result = assembleWithSymbols("FAST ASK Use fast code\n", c.keys);
    // The keys that were passed over leave no trace in the output: for "abcy" only the Y is
    // echoed, and in upper case. ASK puts no bytes in the object, hence stats(0).
    EXPECT_EQ(std::string("Use fast code (Y/N)?") + c.echoed + "\n" + stats(0), result.out);
    EXPECT_EQ(c.value, symbolValue(result, "FAST"));
    EXPECT_EQ(0, result.status);
  }
}

// The two keys differ so that their use can be followed. Had the first ASK left its key unread,
// the second would take the y and B would be 1 instead of 0.
TEST(Ask, WithoutLabelTheAnswerIsReadAndDropped) {
  auto result = assembleWithSymbols(" ASK First\nB ASK Second\n", "yn");
  EXPECT_EQ("First (Y/N)?Y\nSecond (Y/N)?N\n" + stats(0), result.out);
  EXPECT_EQ("0", symbolValue(result, "B"));
}

// The question is still asked and its key consumed before the error appears, so the prompt comes
// first in the expected output. X keeps 512, the address of the NOP, and the block shows 513
// because that NOP took one byte.
TEST(Ask, ALabelThatExistsIsRedefined) {
  auto result = assembleWithSymbols("X NOP\nX ASK Again\n", "y");
  EXPECT_EQ("Again (Y/N)?Y\n" + errorBlock("X ASK Again", "Redefined label", 2, 513) + "1 ERROR WAS REPORTED\n" +
                stats(1),
            result.out);
  EXPECT_EQ("512", symbolValue(result, "X"));
}

// --- QUERY -------------------------------------------------------------------

TEST(Query, DefinesTheLabelWithTheTypedValue) {
  struct Case {
    std::string input;
    const char* value;
    // True when the typed text has no value yet. N then holds a marker, 99999998 for a global name
    // or an empty expression and 99999999 for a local one, and the run reports an error.
    bool forward;
  };
  const Case cases[] = {
      {"3*2\n", "6", false},
      {"$10\n", "16", false},
      {"  7  \n", "7", false},
      {"3*2", "6", false},  // the last line of the input has no line feed
      {"4\n5\n", "4", false},
      {"__6502__+1\n", "2", false},
      // The text ends at a NUL byte.
      {std::string("5\0+1\n", 5), "5", false},
      // The console line holds 79 characters: the rest is not seen.
      {std::string(78, ' ') + "12\n", "1", false},
      // A forward reference typed by the user: the label gets the marker.
      {"LATER\n", "99999998", true},
      {"!here\n", "99999999", true},
      // An empty line and the end of input are empty expressions.
      {"\n", "99999998", true},
      {"", "99999998", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hexBytes(c.input));
    // LATER is defined on the line after the QUERY, so it is still unknown when the user's text is
    // evaluated. Its NOP is also the single byte counted by stats(1).
    auto result = assembleWithSymbols("N QUERY Number of sprites\nLATER NOP\n", "", c.input);
    std::string expected = "Number of sprites ?\n";
    if (c.forward) {
      // The block quotes the source line with the QUERY, not the text that was typed.
      expected += errorBlock("N QUERY Number of sprites", "Forward reference entered by user", 1) +
                  "1 ERROR WAS REPORTED\n";
    }
    EXPECT_EQ(expected + stats(1), result.out);
    EXPECT_EQ(c.value, symbolValue(result, "N"));
    EXPECT_EQ(c.forward ? 1 : 0, result.status);
  }
}

// Typed text can use labels defined so far: A is 1, so "2+A" gives 3. The third QUERY finds the
// input used up and C gets the same marker as for an empty line.
TEST(Query, EachQueryReadsTheNextLine) {
  auto result = assembleWithSymbols("A QUERY first\nB QUERY second\nC QUERY third\n", "", "1\n2+A\n");
  EXPECT_EQ("3", symbolValue(result, "B"));
  EXPECT_EQ("99999998", symbolValue(result, "C"));
}

TEST(AskAndQuery, ShareTheConsole) {
  // Keys and lines come from separate streams of the fake console; the real
  // console reads both from standard input (see the golden cases).
  auto result = assembleWithSymbols("N QUERY How many\nF ASK Fast\n PRINT N*2,\" \",F\n", "y", "21\n");
  EXPECT_EQ("How many ?\nFast (Y/N)?Y\n42 1\n" + stats(0), result.out);
}

// --- SYSTEM ------------------------------------------------------------------

TEST(System, EchoesAndRunsTheCommandLine) {
  // A SYSTEM without operand is not skipped: it echoes the bare prompt, with its trailing blank,
  // and hands an empty command to the runner. The label HERE is no part of the command.
  FakePlatform fake;
  fake.files.files["prog.asm"] = "HERE SYSTEM COPY A.BIN B.BIN\n SYSTEM\n";
  auto result = runKarvelo(fake, {"prog", "prog", "prog"});
  EXPECT_EQ("DOS> COPY A.BIN B.BIN\nDOS> \n" + stats(0), result.out);
  EXPECT_EQ((std::vector<std::string>{"COPY A.BIN B.BIN", ""}), fake.commands.commands);
  EXPECT_EQ(0, result.status);
}

// --- PRINT -------------------------------------------------------------------

TEST(Print, PrintsTextsAndValuesOnOneLine) {
  // A quote closes a text only when a comma or the end of the operand follows it directly. In "x"
  // ,1 the blank comes between, so the item runs up to the comma, loses just its opening quote and
  // prints as x" followed by a blank, and then the 1. The row with $7FFFFFFF+1 shows values
  // wrapping as signed 32-bit numbers, and 100%d must come out unformatted.
  struct Case {
    const char* operand;
    const char* printed;
  };
  const Case cases[] = {
      {"", ""},
      {"\"Size: \",STOP-START,\" bytes\"", "Size: 1 bytes"},
      {"-5,\"a,b\",7", "-5a,b7"},
      {"$7FFFFFFF+1", "-2147483648"},
      {"\"open", "open"},
      {"\"\"", ""},
      {"\"", ""},
      // Text after the closing quote, and a blank after it, are part of the
      // text.
      {"\"x\" ,1", "x\" 1"},
      {"\"x\"y", "x\"y"},
      {"   \"lead\",  3", "lead3"},
      {"\"100%d\"", "100%d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    // STOP labels the PRINT line itself and must be defined before the operand is evaluated. START
    // is 512 and STOP is 513, so STOP-START prints 1.
    auto result = assemble(std::string("START NOP\nSTOP PRINT ") + c.operand + "\n");
    EXPECT_EQ(std::string(c.printed) + "\n" + stats(1), result.out);
  }
}

// STOP does get a value one line later, but !loc never does. The output holds no message for it,
// so printing an unknown value must not leave a reference behind to be settled later.
TEST(Print, AValueNotKnownYetPrintsForwardWithoutAnError) {
  auto result = assemble("START NOP\n PRINT \"Size: \",STOP-START,\" bytes\",!loc\nSTOP NOP\n");
  EXPECT_EQ("Size: (FORWARD) bytes(FORWARD)\n" + stats(2), result.out);
  EXPECT_EQ(0, result.status);
}

// --- ERROR, WARNING and the listing directives -------------------------------

TEST(UserMessages, ErrorAndWarningAreCountedAndShowTheLine) {
  // A user error does not stop the run: the NOP is still assembled and the object is complete, but
  // the status becomes 1. In the summary the warnings come before the errors.
  auto result = assemble(" ERROR Table too long ; comment\n WARNING Check \"this\"\n NOP\n");
  // The block shows the line without its comment, with the blank before it.
  EXPECT_EQ(errorBlock(" ERROR Table too long ", "USER ERROR", 1) +
                warningBlock(" WARNING Check \"this\"", "USER WARNING", 2) +
                "1 WARNING WAS ISSUED\n1 ERROR WAS REPORTED\n" + stats(1),
            result.out);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("EA", hexBytes(result.object));

  // Warnings alone leave the status at 0.
  auto warned = assemble(" WARNING one\n WARNING two\n");
  EXPECT_EQ(warningBlock(" WARNING one", "USER WARNING", 1) + warningBlock(" WARNING two", "USER WARNING", 2) +
                "2 WARNINGS WERE ISSUED\n" + stats(0),
            warned.out);
  EXPECT_EQ(0, warned.status);
}

// The text after the directive is not evaluated, so "My program" causes no error about unknown
// labels. The lower-case width shows that the names are accepted in that form too.
TEST(UserMessages, ListingDirectivesOnlyWarn) {
  const char* names[] = {".LIST", "EJECT", "LIST",   "LISTOPT",  "LLIST",  "LLST", "LST", "LSTOPT", "PAGE",
                         "PRINTER", "SKP", "STITLE", "SUBTITLE", "SUBTTL", "TITLE", "TTL", "width"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string line = std::string(" ") + name + " My program";
    auto result = assemble(line + "\n");
    EXPECT_EQ(warningBlock(line, "Assembly listings not supported", 1) + "1 WARNING WAS ISSUED\n" + stats(0),
              result.out);
    EXPECT_EQ(0, result.status);
  }
}

// --- DUMP --------------------------------------------------------------------

TEST(Dump, WritesTheStretchOfAddresses) {
  // The end address is exclusive: $0201 to $0203 covers two bytes, 02 and 03. Blanks around the
  // addresses do not matter, while in the name only the leading ones are skipped.
  auto result = assemble(" DB 1,2,3,4\n DUMP part.bin,$0201,$0203\n DUMP all.bin , $200 , $204\n");
  EXPECT_EQ(stats(4), result.out);
  EXPECT_EQ("02 03", fileOf(result, "part.bin"));
  // The name is taken as written: here with its trailing blank.
  EXPECT_EQ("01 02 03 04", fileOf(result, "all.bin "));
}

// Because the end is exclusive, $10000 must be accepted or the byte at $FFFF could never be
// dumped. The stretch is 256 bytes: the 9, then 254 zeros that nothing has written, then the 8.
// With -c the object is the whole image from $0200 to $FFFF, 0xFE00 bytes.
TEST(Dump, TheLastPageOfMemory) {
  auto result = assemble(" ORG $FF00\n DB 9\n ORG $FFFF\n DB 8\n DUMP last.bin,$FF00,$10000\n", {"-c"});
  EXPECT_EQ(stats(0xFE00), result.out);
  std::string expected = std::string(1, '\x09') + std::string(254, '\0') + std::string(1, '\x08');
  EXPECT_EQ(hexBytes(expected), fileOf(result, "last.bin"));
}

// A local forward reference pending in any scope in progress is settled
// before the bytes are written: JMP !l at $0200 becomes 4C 03 02.
TEST(Dump, SettlesLocalForwardReferencesOfEveryScopeFirst) {
  struct Case {
    const char* where;
    std::string source;
    std::string include;
  };
  // JMP takes $0200 to $0202, so !l is $0203 and the operand is stored low byte first as 03 02.
  // Nothing between the label and the DUMP is a global label that would end the local scope and
  // settle the reference early.
  const std::string jump = " JMP !l\n!l NOP\n";
  const std::string dump = " DUMP part.bin,$0200,$0204\n";
  const Case cases[] = {
      {"current scope", jump + dump, ""},
      {"current scope of a loop", " DO 1\n" + jump + dump + " LOOP\n", ""},
      {"saved by a loop", jump + " DO 1\n" + dump + " LOOP\n", ""},
      {"saved by an outer loop", jump + " DO 1\n DO 1\n" + dump + " LOOP\n LOOP\n", ""},
      {"saved by a macro call", "D MACRO\n" + dump + " ENDM\n" + jump + " D\n", ""},
      {"saved by a loop inside a macro call", "D MACRO\n DO 1\n" + dump + " LOOP\n ENDM\n" + jump + " D\n", ""},
      {"saved by an include file", jump + " INCLUDE inc.asm\n", dump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::map<std::string, std::string> files;
    // Only the last case has an include file; the others run without one.
    if (!c.include.empty()) files["inc.asm"] = c.include;
    auto result = assemble(c.source, {}, files);
    EXPECT_EQ(stats(4), result.out);
    EXPECT_EQ("4C 03 02 EA", fileOf(result, "part.bin"));
    // The object must show the same bytes, so settling at the DUMP neither loses the patch nor
    // applies it twice.
    EXPECT_EQ("4C 03 02 EA", hexBytes(result.object));
  }
}

// A global name may still be defined further down, so the DUMP cannot settle it. The file keeps
// the 00 00 placeholder, while the object gets 03 02 once LATER is known to be $0203.
TEST(Dump, GlobalForwardReferencesAreWrittenAsTheyStand) {
  auto result = assemble(" JMP LATER\n DUMP part.bin,$0200,$0203\nLATER NOP\n");
  EXPECT_EQ(stats(4), result.out);
  EXPECT_EQ("4C 00 00", fileOf(result, "part.bin"));
  EXPECT_EQ("4C 03 02 EA", hexBytes(result.object));
}

TEST(Dump, AnUndefinedLocalLabelIsReportedAtTheDump) {
  auto result = assemble(" JMP !nowhere\n NOP\n DUMP part.bin,$0200,$0203\n");
  // The message names the line and location of the JMP, not those of the DUMP. It appears once, so
  // the reference must be dropped after the report or the end of the run would repeat it.
  EXPECT_EQ(
      "\n*** !nowhere\n*** Label not found\n*** In line 1 of file prog.ASM at location 512\n"
      "1 ERROR WAS REPORTED\n" +
          stats(4),
      result.out);
  // The dump is still written, with the placeholder in the operand.
  EXPECT_EQ("4C 00 00", fileOf(result, "part.bin"));
  EXPECT_EQ(1, result.status);
}

// An accepted stretch satisfies $0200 <= start < end <= $10000, and the name may not be empty. An
// empty address item is an empty expression, which evaluates to the forward marker, so
// "part.bin,,$0300" gets the forward message and not the one for bad parameters.
TEST(Dump, BadParametersWriteNothing) {
  struct Case {
    const char* operand;
    const char* message;
  };
  const Case cases[] = {
      {"part.bin,$C000,$C000", "Bad parameters for DUMP"},
      {"part.bin,$C100,$C000", "Bad parameters for DUMP"},
      {"part.bin,$0100,$0200", "Bad parameters for DUMP"},
      {"part.bin,$FF00,$10001", "Bad parameters for DUMP"},
      {",$0200,$0201", "Bad parameters for DUMP"},
      {"part.bin", "Bad parameters for DUMP"},
      {"part.bin,$0200", "Bad parameters for DUMP"},
      {"", "Bad parameters for DUMP"},
      {"part.bin,LATER,$0300", "Forward reference in DUMP"},
      {"part.bin,$0200,LATER", "Forward reference in DUMP"},
      {"part.bin,,$0300", "Forward reference in DUMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    std::string line = std::string(" DUMP ") + c.operand;
    // LATER is not defined anywhere in this source, yet the DUMP error is the only one. Evaluating
    // the addresses must therefore leave no pending reference.
    auto result = assemble(line + "\n");
    EXPECT_EQ(errorBlock(line, c.message, 1) + "1 ERROR WAS REPORTED\n" + stats(0), result.out);
    EXPECT_EQ("<absent>", fileOf(result, "part.bin"));
    EXPECT_EQ(1, result.status);
  }
}

// Each surplus item is reported separately, so 5 and 6 give two identical blocks. Unlike a missing
// item, a surplus one does not prevent the file from being written.
TEST(Dump, ExtraItemsAreReportedAndTheDumpGoesOn) {
  const std::string line = " DUMP part.bin,$0200,$0201,5,6";
  auto result = assemble(" DB 7\n" + line + "\n");
  EXPECT_EQ(errorBlock(line, "Bad parameters for DUMP", 2, 513) +
                errorBlock(line, "Bad parameters for DUMP", 2, 513) + "2 ERRORS WERE REPORTED\n" + stats(1),
            result.out);
  EXPECT_EQ("07", fileOf(result, "part.bin"));
}

// This failure is a single line without the usual block of source line and location, but it counts
// in the summary and sets the status.
TEST(Dump, AFileThatCannotBeCreatedCountsAsAnError) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = " DB 7\n DUMP part.bin,$0200,$0201\n";
  fake.files.unwritable.insert("part.bin");
  auto result = runKarvelo(fake, {"prog"});
  EXPECT_EQ("*** Cannot write to file part.bin ***\n1 ERROR WAS REPORTED\n" + stats(1), result.out);
  EXPECT_EQ(1, result.status);
}

// --- INCBIN ------------------------------------------------------------------

std::string countingBytes(int n) {
  // The callers ask for 64 and 100 bytes, so no byte is zero and file contents cannot be mistaken
  // for unwritten memory.
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += char(i + 1);
  return bytes;
}

// The label on the INCBIN line names the first byte of the data: SPRITES is 512, and AFTER is 512
// + 64 = 576. The source writes the name in upper case and still finds sprites.bin.
TEST(Incbin, InsertsTheFileAndAdvancesTheLocation) {
  FakePlatform fake;
  fake.files.files["prog.asm"] = "SPRITES INCBIN SPRITES.BIN\nAFTER NOP\n";
  fake.files.files["sprites.bin"] = countingBytes(64);
  auto result = runKarvelo(fake, {"prog", "prog", "prog"});
  EXPECT_EQ(stats(65), result.out);
  EXPECT_EQ(hexBytes(countingBytes(64) + "\xEA"), fileOf(result, "prog.OBJ"));
  std::string symbols = result.files["prog.SYM"];
  EXPECT_NE(std::string::npos, symbols.find("SPRITES\tequ\t  512\r\n"));
  EXPECT_NE(std::string::npos, symbols.find("AFTER\tequ\t  576\r\n"));
}

// An empty file is treated like a missing one. No space is reserved in either case, so the NOP
// becomes the first byte of the object.
TEST(Incbin, AMissingOrEmptyFileIsAnError) {
  for (const char* name : {"none.bin", "empty.bin"}) {
    SCOPED_TRACE(name);
    auto result = assemble(std::string(" INCBIN ") + name + "\n NOP\n", {}, {{"empty.bin", ""}});
    EXPECT_EQ(std::string("*** Cannot read binary file ") + name + " ***\n1 ERROR WAS REPORTED\n" + stats(1),
              result.out);
    EXPECT_EQ("EA", hexBytes(result.object));
    EXPECT_EQ(1, result.status);
  }
}

// The directory search accepts wildcards, the opening does not: the size is
// found but the file cannot be opened under that name. The place for the
// bytes is still reserved.
TEST(Incbin, AFileThatCannotBeOpenedStillTakesItsPlace) {
  const std::string line = " INCBIN *.bin";
  // The pattern matches data.bin, whose size is 3. Three zeros stand in the object where 11 22 33
  // would have gone, and the NOP follows them.
  auto result = assemble(line + "\n NOP\n", {}, {{"data.bin", "\x11\x22\x33"}});
  EXPECT_EQ(errorBlock(line, "File not found", 1) + "*** *.bin\n1 ERROR WAS REPORTED\n" + stats(4), result.out);
  EXPECT_EQ("00 00 00 EA", hexBytes(result.object));
}

TEST(Incbin, StopsBeforeTheLastAddress) {
  const std::string big = countingBytes(100);
  // From $FFF0 only 15 bytes fit below $FFFF.
  FakePlatform fake;
  fake.files.files["prog.asm"] = " ORG $FFF0\n INCBIN big.bin\nAFTER NOP\n";
  fake.files.files["big.bin"] = big;
  auto result = runKarvelo(fake, {"-c", "prog", "prog.OBJ", "prog.SYM"});
  // Cutting the file short is silent: the output holds the statistics and no message.
  EXPECT_EQ(stats(0xFE00), result.out);
  const std::string& image = result.files["prog.OBJ"];
  ASSERT_EQ(size_t(0xFE00), image.size());
  // The image starts at $0200, so an address becomes an offset by subtracting 0x200. The tail
  // holds 16 bytes, $FFF0 to $FFFE from the file and the NOP at $FFFF.
  EXPECT_EQ(hexBytes(big.substr(0, 15) + "\xEA"), hexBytes(image.substr(0xFFF0 - 0x200)));
  EXPECT_EQ("65535", symbolValue(result, "AFTER"));
}

TEST(Incbin, AtTheLastAddressNothingIsRead) {
  // One origin is exactly the limit and the other lies beyond it, where a room computed as limit
  // minus location would be negative.
  for (const char* origin : {"$FFFF", "$10010"}) {
    SCOPED_TRACE(origin);
    FakePlatform fake;
    fake.files.files["prog.asm"] = std::string(" ORG ") + origin + "\n INCBIN big.bin\nAFTER NOP\n";
    fake.files.files["big.bin"] = countingBytes(100);
    auto result = runKarvelo(fake, {"prog", "prog", "prog"});
    EXPECT_EQ("EA", fileOf(result, "prog.OBJ"));
    std::string symbols = result.files["prog.SYM"];
    // AFTER equals the origin in both cases, which shows that the location did not move. For
    // $10010 the symbol is 65552, not cut to 16 bits.
    std::string after = std::string("AFTER\tequ\t") + (origin[1] == 'F' ? "65535" : "65552") + "\r\n";
    EXPECT_NE(std::string::npos, symbols.find(after)) << symbols;
  }
}

// --- OUTPUT and SYMBOL -------------------------------------------------------

TEST(FileNames, QuotesAreRemovedAndNothingIsAdded) {
  // A closing quote is removed only if there was an opening one and it is the very last character.
  // With a blank behind it, as in the last row, it stays in the name together with the blank.
  struct Case {
    const char* operand;
    const char* name;
  };
  const Case cases[] = {
      {"\"GAME.PRG\"", "GAME.PRG"}, {"\"GAME.PRG", "GAME.PRG"}, {"GAME.PRG\"", "GAME.PRG\""},
      {"game", "game"},             {"\"\"", ""},               {"\"", ""},
      {"", ""},                     {"\"a b\" ", "a b\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    // A name already in place shows that an empty operand clears it and does not leave the old
    // one.
    std::string name = "before";
    karvelo::takeFileName(name, c.operand);
    EXPECT_EQ(c.name, name);
  }
}

// The last OUTPUT decides for the whole object: the NOP assembled before it also ends up in
// GAME.PRG, and first.bin is never created. The names from the command line are not used either,
// with or without an extension.
TEST(FileNames, OutputAndSymbolReplaceTheCommandLineNames) {
  FakePlatform fake;
  fake.files.files["prog.asm"] =
      " OUTPUT first.bin\n NOP\n OUTPUT \"GAME.PRG\"\n SYMBOL GAME.SYM\nSTART NOP\n";
  auto result = runKarvelo(fake, {"prog", "out", "sym"});
  EXPECT_EQ(stats(2), result.out);
  EXPECT_EQ("EA EA", fileOf(result, "GAME.PRG"));
  EXPECT_EQ(1u, result.files.count("GAME.SYM"));
  EXPECT_NE(std::string::npos, result.files["GAME.SYM"].find("START\tequ\t  513\r\n"));
  for (const char* absent : {"out.OBJ", "sym.SYM", "first.bin", "prog.OBJ"}) {
    EXPECT_EQ(0u, result.files.count(absent)) << absent;
  }
}

TEST(FileNames, SymbolWritesASymbolFileWhenNoneWasAskedFor) {
  // The source defines no label, so the file is checked by the predefined __KARVELO__. The name
  // game is used as written, with no extension added, and the object file is still produced.
  auto result = assemble(" SYMBOL game\n");
  ASSERT_EQ(1u, result.files.count("game"));
  EXPECT_NE(std::string::npos, result.files["game"].find("__KARVELO__\tequ\t    1\r\n"));
  EXPECT_EQ(1u, result.files.count("prog.OBJ"));
}

}  // namespace
