// The code page, positions and edits of documents, and file URIs.

#include <gtest/gtest.h>

#include "lsp/cp437.h"
#include "lsp/documents.h"
#include "lsp/text.h"
#include "lsp/uri.h"

namespace {

TEST(Cp437, EveryByteIsOneCharacterAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  const std::string utf8 = lsp::cp437ToUtf8(all);
  const lsp::Cp437Text back = lsp::utf8ToCp437(utf8);
  EXPECT_EQ(all, back.bytes);
  EXPECT_TRUE(back.unmappable.empty());
  for (int b = 0; b < 256; ++b) {
    const char16_t c = lsp::cp437ToUnicode(uint8_t(b));
    ASSERT_TRUE(lsp::unicodeToCp437(c).has_value()) << b;
    EXPECT_EQ(b, *lsp::unicodeToCp437(c));
  }
}

TEST(Cp437, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char16_t character;
  };
  // The pound sign, the shade block and pi (which the assembler turns into
  // Commodore codes), a box corner, the last byte; control bytes stay.
  for (const Case& c : {Case{0x9C, u'\u00A3'}, Case{0xB1, u'\u2592'}, Case{0xE3, u'\u03C0'}, Case{0xC9, u'\u2554'},
                        Case{0xFF, u'\u00A0'}, Case{0x09, u'\t'}, Case{0x1A, u'\x1a'}, Case{0x7F, u'\x7f'}}) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(c.character, lsp::cp437ToUnicode(c.byte));
  }
  EXPECT_EQ("\xC2\xA3", lsp::cp437ToUtf8("\x9C"));
}

TEST(Cp437, CharactersOutsideTheCodePageKeepTheirWidth) {
  // An accent the code page lacks takes one UTF-16 unit, a musical note
  // from outside the basic plane two: each unit becomes one '?'.
  const lsp::Cp437Text t = lsp::utf8ToCp437("a\xC5\x81" "b\xF0\x9D\x84\x9E" "c\xC2\xA3");
  EXPECT_EQ(std::string("a?b??c\x9C"), t.bytes);
  EXPECT_EQ((std::vector<size_t>{1, 3, 4}), t.unmappable);
  // Bytes that are not UTF-8 at all.
  EXPECT_EQ("??x", lsp::utf8ToCp437("\xFF\xC3x").bytes);
}

TEST(LineIndex, LineEndsAsTheProtocolCountsThem) {
  const std::string text = "one\r\ntwo\rthree\nfour";
  lsp::LineIndex index(text);
  ASSERT_EQ(4, index.lineCount());
  EXPECT_EQ("two", index.line(1));
  EXPECT_EQ("four", index.line(3));
  EXPECT_TRUE(index.hasLoneCr());
  EXPECT_EQ(5u, index.offset({1, 0}));
  EXPECT_EQ(8u, index.offset({1, 99}));  // clamped to the line's end
  EXPECT_EQ(text.size(), index.offset({9, 0}));
  EXPECT_EQ((lsp::Position{2, 2}), index.position(11));
  // The assembler drops the lone CR: its line 2 ("four") is the protocol's 3.
  EXPECT_EQ(3, lsp::protocolLine(text, index, 2));
  EXPECT_EQ(1, lsp::protocolLine("a\nb\n", lsp::LineIndex("a\nb\n"), 1));
}

TEST(DraftStore, IncrementalChangesCountUtf16Units) {
  lsp::DraftStore store;
  store.open("file:///p/a.asm", 1, "X \xC2\xA3 1\n DB \"\xCF\x80\"\n");
  std::vector<lsp::TextChange> changes;
  // Replace the pi (line 1, column 5) with a shade block, then insert a line.
  changes.push_back({lsp::Range{{1, 5}, {1, 6}}, "\xE2\x96\x92"});
  changes.push_back({lsp::Range{{0, 0}, {0, 0}}, "; \xF0\x9F\x98\x80\n"});
  ASSERT_TRUE(store.change("file:///p/a.asm", 2, changes));
  auto d = store.get("file:///p/a.asm");
  EXPECT_EQ(std::string("; ??\nX \x9C 1\n DB \"\xB1\"\n"), d->bytes);
  EXPECT_EQ((std::vector<size_t>{2, 3}), d->unmappable);
  EXPECT_EQ(2, d->version);
  EXPECT_EQ("/p/a.asm", d->path);
  // A full replacement.
  ASSERT_TRUE(store.change("file:///p/a.asm", 3, {lsp::TextChange{std::nullopt, "new"}}));
  EXPECT_EQ("new", store.get("file:///p/a.asm")->bytes);
  EXPECT_FALSE(store.change("file:///p/b.asm", 1, {}));
}

TEST(Uri, PathsAndBack) {
  EXPECT_EQ("/home/a b/x#1.asm", lsp::uriToPath("file:///home/a%20b/x%231.asm").value_or("?"));
  EXPECT_EQ("/x", lsp::uriToPath("file://localhost/x").value_or("?"));
  EXPECT_EQ("file:///home/a%20b/%C3%A9.asm", lsp::pathToUri("/home/a b/\xC3\xA9.asm"));
  for (const char* bad : {"untitled:Untitled-1", "file://server/share/x", "file:///a%2", "file:///a%zz", "file:///a%00b",
                          "http://x/y"}) {
    EXPECT_FALSE(lsp::uriToPath(bad)) << bad;
  }
}

}  // namespace
