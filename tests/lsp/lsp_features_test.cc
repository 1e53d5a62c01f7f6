// The features that read what the engine reports as it assembles: where
// labels and macros are defined and used (definition, references,
// highlight, symbols, rename, hover, completion), the bytes of each line
// (inlay hints, code lenses) and the files INCLUDE reads, over a small
// project of a main file, an include file and a macro.

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/lsp/fake_client.h"

namespace {

using lsp::json;

// Zero-based lines of MAIN and INC below.
const char* const MAIN =
    "; The main file.\n"                 // 0
    "SETCOL\tMACRO\n"                    // 1
    "\tLDA\t#@1\n"                       // 2
    "\tSTA\t$D021\n"                     // 3
    "\tENDM\n"                           // 4
    "COLOUR\tEQU\t5\n"                   // 5
    "\tORG\t$C000\n"                     // 6
    "START\tLDX\t#COLOUR\n"              // 7
    "!LOOP\tDEX\n"                       // 8
    "\tBNE\t!LOOP\n"                     // 9
    "\tSETCOL\tCOLOUR\n"                 // 10
    "\tJSR\tCLEAR\n"                     // 11
    "\tINCLUDE\tscreen.inc\n"            // 12
    "NEXT\tBNE\t!LOOP\n"                 // 13
    "!LOOP\tRTS\n"                       // 14
    "\tDO\t3\n"                          // 15
    "\tNOP\n"                            // 16
    "\tLOOP\n";                          // 17
const char* const INC =
    "CLEAR\tLDA\t#32\n"                  // 0
    "!LOOP\tSTA\t$0400,X\n"              // 1
    "\tINX\n"                            // 2
    "\tBNE\t!LOOP\n"                     // 3
    "\tJMP\tSTART\n";                    // 4

json at(const std::filesystem::path& file, int line, int character) {
  return json{{"textDocument", {{"uri", lsp_testing::FakeClient::uri(file)}}},
              {"position", {{"line", line}, {"character", character}}}};
}

json with(json j, const std::string& key, json value) {
  j[key] = std::move(value);
  return j;
}

json range(int line, int start, int end) {
  return json{{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

json location(const std::filesystem::path& file, int line, int start, int end) {
  return json{{"uri", lsp_testing::FakeClient::uri(file)}, {"range", range(line, start, end)}};
}

class Features : public testing::Test {
 protected:
  void SetUp() override {
    main = folder.path() / "main.asm";
    inc = folder.write("screen.inc", INC);
    client.start(folder.path());
    client.open(inc, INC);
    client.open(main, MAIN);
  }
  lsp_testing::ScratchFolder folder;
  lsp_testing::FakeClient client;
  std::filesystem::path main;
  std::filesystem::path inc;
};

TEST_F(Features, DefinitionFollowsTheScopesAcrossTheIncludeFile) {
  // A global label used in the include file, defined in the main file.
  EXPECT_EQ(json::array({location(main, 7, 0, 5)}), client.result("textDocument/definition", at(inc, 4, 6)));
  // CLEAR is defined in the include file.
  EXPECT_EQ(json::array({location(inc, 0, 0, 5)}), client.result("textDocument/definition", at(main, 11, 6)));
  // Each !LOOP goes to the one of its own scope.
  EXPECT_EQ(json::array({location(main, 8, 1, 5)}), client.result("textDocument/definition", at(main, 9, 7)));
  EXPECT_EQ(json::array({location(inc, 1, 1, 5)}), client.result("textDocument/definition", at(inc, 3, 7)));
  EXPECT_EQ(json::array({location(main, 14, 1, 5)}), client.result("textDocument/definition", at(main, 13, 11)));
  // The macro, and the equate passed to it as an argument.
  EXPECT_EQ(json::array({location(main, 1, 0, 6)}), client.result("textDocument/definition", at(main, 10, 3)));
  EXPECT_EQ(json::array({location(main, 5, 0, 6)}), client.result("textDocument/definition", at(main, 10, 9)));
  // The INCLUDE operand opens its file.
  EXPECT_EQ(lsp_testing::FakeClient::uri(inc), client.result("textDocument/definition", at(main, 12, 10))["uri"]);
}

TEST_F(Features, ReferencesAndHighlightKeepToOneScope) {
  json refs = client.result("textDocument/references",
                            with(at(main, 8, 2), "context", {{"includeDeclaration", true}}));
  EXPECT_EQ(json::array({location(main, 8, 1, 5), location(main, 9, 6, 10)}), refs);
  refs = client.result("textDocument/references",
                       with(at(main, 5, 2), "context", {{"includeDeclaration", false}}));
  EXPECT_EQ(json::array({location(main, 7, 11, 17), location(main, 10, 8, 14)}), refs);
  const json highlights = client.result("textDocument/documentHighlight", at(main, 14, 2));
  ASSERT_EQ(2u, highlights.size()) << highlights.dump();
  EXPECT_EQ(range(14, 1, 5), highlights[0]["range"]);
  EXPECT_EQ(range(13, 10, 14), highlights[1]["range"]);
}

TEST_F(Features, SymbolsNestLocalLabelsUnderTheirGlobalLabel) {
  const json symbols = client.result("textDocument/documentSymbol", json{{"textDocument", {{"uri", client.uri(main)}}}});
  std::vector<std::string> names;
  for (const json& s : symbols) {
    std::string name = s["name"].get<std::string>();
    for (const json& c : s["children"]) name += " " + c["name"].get<std::string>();
    names.push_back(name);
  }
  EXPECT_EQ((std::vector<std::string>{"SETCOL", "COLOUR", "START LOOP", "NEXT LOOP"}), names);
  EXPECT_EQ(14, symbols[1]["kind"]);  // an equate: a constant
  const json all = client.result("workspace/symbol", json{{"query", "CLE"}});
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ(location(inc, 0, 0, 5), all[0]["location"]);
}

TEST_F(Features, HoverShowsTheValueKindAndPlaceOfALabel) {
  const std::string text = client.result("textDocument/hover", at(main, 7, 12))["contents"]["value"];
  EXPECT_NE(std::string::npos, text.find("**COLOUR**: equate = $05 (5)")) << text;
  EXPECT_NE(std::string::npos, text.find("defined in line 6 of main.asm")) << text;
  const std::string clear = client.result("textDocument/hover", at(main, 11, 6))["contents"]["value"];
  EXPECT_NE(std::string::npos, clear.find("**CLEAR**: label = $C00D (49165)")) << clear;
  EXPECT_NE(std::string::npos, clear.find("screen.inc")) << clear;
}

TEST_F(Features, CompletionOffersTheLocalsOfTheCursorsScopeFirst) {
  const json items = client.result("textDocument/completion", at(main, 9, 6))["items"];
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ("!LOOP", items[0]["label"]);
  std::set<std::string> labels;
  for (const json& item : items) labels.insert(item["label"].get<std::string>());
  for (const char* name : {"START", "CLEAR", "COLOUR", "NEXT", "SETCOL", "LDA", "INCLUDE"}) {
    EXPECT_TRUE(labels.count(name)) << name;
  }
  int loops = 0;
  for (const json& item : items) loops += item["label"] == "!LOOP" ? 1 : 0;
  EXPECT_EQ(1, loops);  // only the scope of the cursor's
}

TEST_F(Features, RenameChangesEveryFileAndRefusesClashesAndSplits) {
  const json edit = client.result("textDocument/rename", with(at(main, 11, 6), "newName", "WIPE"));
  const json& changes = edit["changes"];
  ASSERT_EQ(2u, changes.size()) << edit.dump();
  EXPECT_EQ(json::array({{{"range", range(11, 5, 10)}, {"newText", "WIPE"}}}), changes[client.uri(main)]);
  EXPECT_EQ(json::array({{{"range", range(0, 0, 5)}, {"newText", "WIPE"}}}), changes[client.uri(inc)]);
  // A local label: only its own scope's lines.
  const json local = client.result("textDocument/rename", with(at(main, 9, 7), "newName", "!BACK"));
  EXPECT_EQ(json::array({{{"range", range(8, 1, 5)}, {"newText", "BACK"}},
                         {{"range", range(9, 6, 10)}, {"newText", "BACK"}}}),
            local["changes"][client.uri(main)]);
  const json clash = client.request("textDocument/rename", with(at(main, 11, 6), "newName", "start"));
  EXPECT_NE(std::string::npos, clash["error"]["message"].get<std::string>().find("defined already")) << clash.dump();
  const json split = client.request("textDocument/rename", with(at(main, 11, 6), "newName", "A B"));
  EXPECT_NE(std::string::npos, split["error"]["message"].get<std::string>().find("split")) << split.dump();
}

TEST_F(Features, InlayHintsAndLensesShowEachLinesBytes) {
  const json hints = client.result("textDocument/inlayHint",
                                   json{{"textDocument", {{"uri", client.uri(main)}}},
                                        {"range", {{"start", {{"line", 0}, {"character", 0}}},
                                                   {"end", {{"line", 20}, {"character", 0}}}}}});
  std::map<int, std::string> byLine;
  for (const json& h : hints) byLine[h["position"]["line"].get<int>()] = h["label"].get<std::string>();
  EXPECT_EQ("  $C000: A2 05", byLine[7]);
  EXPECT_EQ("  $C002: CA", byLine[8]);
  EXPECT_EQ("  $C005: 5 bytes from the macro", byLine[10]);
  EXPECT_EQ("  $C00A: 20 0D C0", byLine[11]);
  EXPECT_EQ("  $C01B: 3 bytes from the loop", byLine[15]);
  EXPECT_EQ("  $C01B: 3 bytes in 3 passes", byLine[16]);
  EXPECT_FALSE(byLine.count(5) || byLine.count(6) || byLine.count(12)) << hints.dump();
  // The include file's own lines.
  const json incHints = client.result(
      "textDocument/inlayHint",
      json{{"textDocument", {{"uri", client.uri(inc)}}},
           {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9}, {"character", 0}}}}}});
  ASSERT_EQ(5u, incHints.size()) << incHints.dump();
  EXPECT_EQ("  $C00D: A9 20", incHints[0]["label"]);
  // Code lenses carry the same listing on each line.
  const json lenses = client.result("textDocument/codeLens", json{{"textDocument", {{"uri", client.uri(main)}}}});
  bool found = false;
  for (const json& lens : lenses) {
    found |= lens["range"]["start"]["line"] == 11 && lens["command"]["title"] == "$C00A: 20 0D C0";
  }
  EXPECT_TRUE(found) << lenses.dump();
}

}  // namespace

namespace {

// The diagnostics of one file: line and message of each, in order.
std::vector<std::pair<int, std::string>> lines(const json& diagnostics) {
  std::vector<std::pair<int, std::string>> list;
  for (const json& d : diagnostics) list.emplace_back(d["range"]["start"]["line"].get<int>(), d["message"]);
  return list;
}

TEST(Diagnostics, EachMessageGoesOnTheLineThatCausedIt) {
  lsp_testing::ScratchFolder folder;
  const auto main = folder.path() / "main.asm";
  const auto inc = folder.write("part.inc",
                                "\tLDA\t#1\n"
                                "\tJMP\tNOWHERE\n"     // 1: not found at the end
                                "\tLDA\t(5\n");        // 2: an error in the include file
  lsp_testing::FakeClient client;
  client.start(folder.path());
  client.open(main,
              "BAD\tMACRO\n"                 // 0
              "\tNOP\n"                      // 1
              "\tDB\t$@1G\n"                 // 2: the body line of the error
              "\tENDM\n"                     // 3
              "\tBAD\t7\n"                   // 4: the call
              "\tDO\t3\n"                    // 5
              "\tDB\t$1G\n"                  // 6: once for three passes
              "\tLOOP\n"                     // 7
              "\tINCLUDE\tpart.inc\n"        // 8
              "\tBEQ\tFAR\n"                 // 9: too long, found at the end
              "\tINCLUDE\tmissing.inc\n"     // 10
              "\tDS\t200\n"                  // 11
              "FAR\tRTS\n");                 // 12
  const json diagnostics = client.diagnostics(main);
  const auto got = lines(diagnostics);
  ASSERT_EQ(4u, got.size()) << diagnostics.dump(1);
  EXPECT_EQ(4, got[0].first);
  EXPECT_EQ("Bad character in hex constant", got[0].second);
  const json& related = diagnostics[0]["relatedInformation"];
  ASSERT_EQ(1u, related.size()) << diagnostics[0].dump();
  EXPECT_EQ(2, related[0]["location"]["range"]["start"]["line"]);
  EXPECT_NE(std::string::npos, related[0]["message"].get<std::string>().find("DB\t$7G")) << related.dump();
  EXPECT_EQ(6, got[1].first);
  EXPECT_NE(std::string::npos, got[1].second.find("(in 3 passes of the loop)")) << got[1].second;
  EXPECT_EQ(10, got[2].first);
  EXPECT_EQ(0u, got[2].second.rfind("File not found", 0)) << got[2].second;
  EXPECT_EQ(9, got[3].first);
  EXPECT_EQ(0u, got[3].second.rfind("Branch is too long", 0)) << got[3].second;

  const auto inInclude = lines(client.diagnostics(inc));
  ASSERT_EQ(2u, inInclude.size()) << client.diagnostics(inc).dump(1);
  EXPECT_EQ(2, inInclude[0].first);
  EXPECT_EQ(1, inInclude[1].first);
  EXPECT_EQ("Label not found\nNOWHERE", inInclude[1].second);

  // Mended, every message goes.
  client.replace(main, "\tNOP\n", 2);
  EXPECT_EQ(json::array(), client.diagnostics(main));
  EXPECT_EQ(json::array(), client.diagnostics(inc));
}

}  // namespace

namespace {

TEST(Rename, IsRefusedWhereAMacroBuildsTheName) {
  lsp_testing::ScratchFolder folder;
  const auto main = folder.path() / "main.asm";
  lsp_testing::FakeClient client;
  client.start(folder.path());
  // The macro's body makes the name TABLE out of its argument.
  client.open(main, "JUMP\tMACRO\n\tJMP\t@1LE\n\tENDM\nTABLE\tRTS\n\tJUMP\tTAB\n");
  const json refused = client.request(
      "textDocument/rename", with(at(main, 3, 1), "newName", "LIST"));
  EXPECT_NE(std::string::npos, refused["error"]["message"].get<std::string>().find("cannot be renamed")) << refused.dump();
}

}  // namespace

namespace {

TEST(Symbols, EachKindOfDefinitionHasItsOwnSymbolKind) {
  lsp_testing::ScratchFolder folder;
  const auto main = folder.path() / "main.asm";
  folder.write("data.bin", "\x01\x02");
  lsp_testing::FakeClient client;
  client.start(folder.path());
  client.open(main, "COUNT\t=\t1\nCOUNT\t=\tCOUNT+1\nFIELD\tRS.B\t2\nSIZE\tEQU\t4\nHERE\tINCBIN\tdata.bin\n");
  const json symbols = client.result("textDocument/documentSymbol", json{{"textDocument", {{"uri", client.uri(main)}}}});
  std::vector<std::pair<std::string, int>> kinds;
  for (const json& s : symbols) kinds.emplace_back(s["name"], s["kind"]);
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                {"COUNT", 13}, {"COUNT", 13}, {"FIELD", 7}, {"SIZE", 14}, {"HERE", 8}}),
            kinds);
  const std::string hover = client.result("textDocument/hover", at(main, 1, 11))["contents"]["value"];
  EXPECT_NE(std::string::npos, hover.find("variable (=)")) << hover;
  EXPECT_EQ(lsp_testing::FakeClient::uri(folder.path() / "data.bin"),
            client.result("textDocument/definition", at(main, 4, 14))["uri"]);
  const json hints = client.result(
      "textDocument/inlayHint",
      json{{"textDocument", {{"uri", client.uri(main)}}},
           {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9}, {"character", 0}}}}}});
  ASSERT_EQ(1u, hints.size()) << hints.dump();
  EXPECT_EQ("  $0200: 01 02", hints[0]["label"]);
}

}  // namespace
