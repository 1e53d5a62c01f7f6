// The framing of messages and the lifecycle, over in-memory streams and the
// in-process client.

#include <sstream>

#include <gtest/gtest.h>

#include "lsp/transport.h"
#include "tests/lsp/fake_client.h"

namespace {

using lsp::json;
using lsp::MessageReader;
using Kind = MessageReader::Result::Kind;

std::string frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

std::vector<MessageReader::Result> readAll(const std::string& input, size_t maxBody = 1000) {
  std::istringstream in(input);
  MessageReader reader(in, maxBody);
  std::vector<MessageReader::Result> results;
  for (;;) {
    MessageReader::Result r = reader.next();
    if (r.kind == Kind::END) break;
    results.push_back(std::move(r));
    if (results.size() > 100) break;
  }
  return results;
}

TEST(MessageReader, MalformedInputIsReportedAndPassedOver) {
  const std::string good = frame(R"({"jsonrpc":"2.0","method":"x"})");
  struct Case {
    const char* name;
    std::string input;
    std::vector<Kind> kinds;
  };
  const std::vector<Case> cases{
      {"two messages, LF-only header lines", good + "Content-Length: 2\n\n{}", {Kind::MESSAGE, Kind::MESSAGE}},
      {"other headers, any case", "content-type: x\r\nCONTENT-LENGTH:  2 \r\n\r\n{}", {Kind::MESSAGE}},
      {"no Content-Length", "Content-Type: x\r\n\r\n" + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"a length that is no number", "Content-Length: 1x\r\n\r\n" + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"a negative length", "Content-Length: -5\r\n\r\n" + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"the same length twice", "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}" + good,
       {Kind::MESSAGE, Kind::MESSAGE}},
      {"two lengths that differ", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" + good,
       {Kind::MALFORMED, Kind::MESSAGE}},
      {"a bad header line beside a length", "Content-Length: 2\r\nnonsense\r\n\r\n{}" + good,
       {Kind::MALFORMED, Kind::MESSAGE}},
      {"a header line without a colon", "garbage\r\n\r\n" + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"a header line of 10,000 bytes", std::string(10000, 'x') + "\r\n\r\n" + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"a body that is not JSON", frame("{\"a\":") + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"a body that is not UTF-8", frame("\"\xFF\"") + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"a body over the limit, skipped", "Content-Length: 5000\r\n\r\n" + std::string(5000, '[') + good,
       {Kind::MALFORMED, Kind::MESSAGE}},
      {"a body cut short by the end", "Content-Length: 50\r\n\r\n{}", {}},
      {"a huge length", "Content-Length: 99999999999999999999999\r\n\r\n" + good, {Kind::MALFORMED, Kind::MESSAGE}},
      {"blank lines between messages", "\r\n\r\n" + good + "\r\n" + good, {Kind::MESSAGE, Kind::MESSAGE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Kind> kinds;
    for (const auto& r : readAll(c.input)) kinds.push_back(r.kind);
    EXPECT_EQ(c.kinds, kinds);
  }
}

TEST(MessageReader, DeepNestingIsReadWithoutRecursion) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  auto results = readAll(frame(deep), deep.size());
  ASSERT_EQ(1u, results.size());
  EXPECT_EQ(Kind::MESSAGE, results[0].kind);
}

TEST(MessageWriter, FramesEachMessage) {
  std::ostringstream out;
  lsp::MessageWriter writer(out);
  writer.send(json{{"a", "\xC2\xA3"}});
  writer.send(json{{"b", std::string("\xFF")}});  // a bad byte is replaced, not thrown over
  const std::string text = out.str();
  EXPECT_EQ(0u, text.find("Content-Length: 10\r\n\r\n{\"a\":\"\xC2\xA3\"}"));
  auto back = readAll(text);
  ASSERT_EQ(2u, back.size());
  EXPECT_EQ(Kind::MESSAGE, back[1].kind);
}

TEST(Lifecycle, RequestsBeforeInitializeAfterShutdownAndUnknownMethods) {
  lsp_testing::FakeClient client;
  EXPECT_EQ(-32002, client.request("textDocument/hover", json::object())["error"]["code"]);
  const json init = client.result("initialize", json{{"capabilities", json::object()}});
  EXPECT_EQ(2, init["capabilities"]["textDocumentSync"]["change"]);
  EXPECT_EQ("utf-16", init["capabilities"]["positionEncoding"]);
  EXPECT_EQ(-32600, client.request("initialize", json::object())["error"]["code"]);
  EXPECT_EQ(-32601, client.request("karvelo/noSuchThing")["error"]["code"]);
  // Unknown notifications, and $/ ones, get no answer.
  const size_t before = client.received.size();
  client.notify("$/setTrace", json{{"value", "off"}});
  client.notify("karvelo/whatever");
  EXPECT_EQ(before, client.received.size());
  // Parameters of the wrong shape are an error answer, not a crash.
  EXPECT_EQ(-32602, client.request("textDocument/hover", json{{"textDocument", 5}})["error"]["code"]);
  EXPECT_EQ(-32602, client.request("textDocument/hover", json::array())["error"]["code"]);
  EXPECT_TRUE(client.result("shutdown").is_null());
  EXPECT_EQ(-32600, client.request("textDocument/hover", json::object())["error"]["code"]);
  EXPECT_FALSE(client.server().exited());
  client.notify("exit");
  EXPECT_TRUE(client.server().exited());
  EXPECT_EQ(0, client.server().exitCode());
}

TEST(Lifecycle, ExitWithoutShutdownFails) {
  lsp_testing::FakeClient client;
  client.result("initialize", json{{"capabilities", json::object()}});
  client.notify("exit");
  EXPECT_TRUE(client.server().exited());
  EXPECT_EQ(1, client.server().exitCode());
}

TEST(Lifecycle, MessagesThatAreNotRequests) {
  lsp_testing::FakeClient client;
  for (const json& bad : {json::array({1, 2}), json("text"), json{{"id", 1}}, json{{"id", json::object()}, {"method", "x"}},
                          json{{"id", 7}, {"method", 5}}}) {
    client.received.clear();
    client.server().receive(bad);
    ASSERT_EQ(1u, client.received.size()) << bad.dump();
    EXPECT_EQ(-32600, client.received[0]["error"]["code"]) << bad.dump();
  }
  // A response to a request of the server's own is taken quietly.
  client.received.clear();
  client.server().receive(json{{"jsonrpc", "2.0"}, {"id", 3}, {"result", nullptr}});
  EXPECT_TRUE(client.received.empty());
  client.server().receiveMalformed("bad header");
  EXPECT_EQ(-32700, client.received.at(0)["error"]["code"]);
  EXPECT_TRUE(client.received.at(0)["id"].is_null());
}

}  // namespace
