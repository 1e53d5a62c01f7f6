// Assemblies in the server: ASK and QUERY answered from the settings or
// karvelo.json without waiting, SYSTEM never run, and the budgets that end
// a runaway source with one diagnostic.

#include <gtest/gtest.h>

#include "tests/lsp/fake_client.h"

namespace {

using lsp::json;

bool hasMessage(const std::vector<std::string>& messages, const std::string& part) {
  for (const std::string& m : messages) {
    if (m.find(part) != std::string::npos) return true;
  }
  return false;
}

const char* const CONSOLE = "FAST\tASK\tUse fast code\nN\tQUERY\tCount\n\tSYSTEM\ttouch made-by-system\n";

TEST(Workspace, AskAndQueryTakeTheConfiguredAnswersAndSystemNeverRuns) {
  lsp_testing::ScratchFolder folder;
  const auto main = folder.path() / "main.asm";
  lsp_testing::FakeClient client;
  client.start(folder.path(), json{{"karvelo", {{"answers", {{"Use fast code", "Y"}, {"Count", "3*2"}}}}}});
  client.open(main, CONSOLE);
  auto messages = client.messages(main);
  EXPECT_TRUE(hasMessage(messages, "ASK is answered Y from the settings")) << json(messages).dump();
  EXPECT_TRUE(hasMessage(messages, "QUERY is answered 3*2 from the settings")) << json(messages).dump();
  EXPECT_TRUE(hasMessage(messages, "SYSTEM is not run in the editor: touch made-by-system"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "made-by-system"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "main.OBJ"));

  // karvelo.json wins over the client: its answers replace the client's.
  folder.write("karvelo.json", R"({"answers": {"Use fast code": "N"}})");
  client.notify("workspace/didChangeWatchedFiles", json{{"changes", json::array()}});
  messages = client.messages(main);
  EXPECT_TRUE(hasMessage(messages, "ASK is answered N from the settings")) << json(messages).dump();
  EXPECT_TRUE(hasMessage(messages, "QUERY is answered 0: the settings give no answer to \"Count\""));

  // Without answers: N and 0.
  folder.write("karvelo.json", "{}");
  client.notify("workspace/didChangeConfiguration", json{{"settings", {{"karvelo", json::object()}}}});
  messages = client.messages(main);
  EXPECT_TRUE(hasMessage(messages, "ASK is answered N: the settings give no answer to \"Use fast code\""));
}

TEST(Workspace, BudgetsEndARunawaySourceWithOneDiagnostic) {
  lsp_testing::ScratchFolder folder;
  lsp_testing::FakeClient client;
  client.start(folder.path(), json{{"karvelo", {{"lineBudget", 2000}, {"memoryBudget", 1}}}});
  const auto loop = folder.path() / "loop.asm";
  client.open(loop, "\tDO\t0\n\tNOP\n\tUNTIL\t0\n");
  auto messages = client.messages(loop);
  EXPECT_TRUE(hasMessage(messages, "after 2000 lines, the line budget")) << json(messages).dump();
  const auto recursion = folder.path() / "recursion.asm";
  client.open(recursion, "M\tMACRO\n\tM\n\tENDM\n\tM\n");
  messages = client.messages(recursion);
  EXPECT_TRUE(hasMessage(messages, "memory budget of 1 MiB")) << json(messages).dump();
  // The server goes on: a good source after them assembles.
  const auto good = folder.path() / "good.asm";
  client.open(good, "\tLDA\t#1\n");
  EXPECT_TRUE(client.diagnostics(good).is_array());
}

TEST(Workspace, AnIncludedDocumentIsNoMainFileOfItsOwn) {
  lsp_testing::ScratchFolder folder;
  lsp_testing::FakeClient client;
  client.start(folder.path());
  const auto inc = folder.write("part.inc", "\tSYSTEM\tdate\n");
  client.open(inc, "\tSYSTEM\tdate\n");
  const auto main = folder.path() / "main.asm";
  client.open(main, "\tINCLUDE\tPART.INC\n");
  // The hint stands once, from the main file's assembly.
  const json d = client.diagnostics(inc);
  ASSERT_EQ(1u, d.size()) << d.dump();
  EXPECT_EQ(0, d[0]["range"]["start"]["line"]);
  const json symbols = client.result("workspace/symbol", json{{"query", ""}});
  EXPECT_TRUE(symbols.is_array());
}

}  // namespace
