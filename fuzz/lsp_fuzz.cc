// Fuzz target for karvelo-lsp: the message reader, and a document edited at
// random while the server assembles it after every change and answers
// requests about it.
//
// The input is cut into sections at the byte 0x1E (the ASCII record
// separator); missing sections are empty, and the last takes the rest:
//   1. bytes as they would arrive on the server's standard input (headers
//      and bodies), read by the server's own reader and handed to a server
//   2. the first text of a document, main.asm in a folder that does not exist
//   3. an edit script: each edit is four bytes (line, column, how many
//      characters to remove, how many of the following bytes to insert),
//      then the bytes; after each edit a request picked by the next byte is
//      sent for a position picked by the one after
// The server works on the calling thread and reads no file: the folder
// named as the workspace does not exist. Each assembly is bounded by a
// small line budget and memory budget.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/cp437.h"
#include "lsp/server.h"
#include "lsp/transport.h"

namespace {

using lsp::json;

constexpr char SECTION_MARK = '\x1e';
constexpr const char* ROOT = "file:///nonexistent-karvelo-fuzz";
constexpr const char* DOCUMENT = "file:///nonexistent-karvelo-fuzz/main.asm";

// Keeps nothing: only that the server answers without failing matters.
class NullOutbox : public lsp::Outbox {
 public:
  void send(const json& message) override { (void)lsp::serialise(message); }
};

std::vector<std::string_view> splitSections(std::string_view data, size_t count) {
  std::vector<std::string_view> sections;
  while (sections.size() + 1 < count) {
    size_t mark = data.find(SECTION_MARK);
    if (mark == std::string_view::npos) break;
    sections.push_back(data.substr(0, mark));
    data.remove_prefix(mark + 1);
  }
  sections.push_back(data);
  sections.resize(count);
  return sections;
}

json message(int id, const char* method, json params) {
  json m{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  if (id != 0) m["id"] = id;
  return m;
}

json position(uint8_t line, uint8_t column) { return json{{"line", line % 64}, {"character", column % 80}}; }

void start(lsp::Server& server) {
  server.receive(message(1, "initialize",
                         json{{"rootUri", ROOT},
                              {"capabilities", json::object()},
                              {"initializationOptions", {{"karvelo", {{"lineBudget", 3000}, {"memoryBudget", 32}}}}}}));
  server.receive(message(0, "initialized", json::object()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> section =
      splitSections(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  NullOutbox outbox;

  // 1. The reader, and whatever the messages ask of a server.
  {
    lsp::Server server(outbox, lsp::Server::Options{false, nullptr});
    std::istringstream in{std::string(section[0])};
    lsp::MessageReader reader(in, size_t(1) << 20);
    for (int n = 0; n < 64; ++n) {
      lsp::MessageReader::Result r = reader.next();
      if (r.kind == lsp::MessageReader::Result::Kind::END) break;
      if (r.kind == lsp::MessageReader::Result::Kind::MALFORMED) {
        server.receiveMalformed(r.reason);
      } else {
        server.receive(r.message);
      }
      if (server.exited()) break;
    }
  }

  // 2 and 3. A document edited at random.
  lsp::Server server(outbox, lsp::Server::Options{false, nullptr});
  start(server);
  server.receive(message(0, "textDocument/didOpen",
                         json{{"textDocument",
                               {{"uri", DOCUMENT}, {"languageId", "karvelo"}, {"version", 1},
                                {"text", lsp::cp437ToUtf8(section[1])}}}}));
  std::string_view script = section[2];
  static const char* const REQUESTS[] = {
      "textDocument/hover",      "textDocument/definition", "textDocument/references", "textDocument/documentHighlight",
      "textDocument/completion", "textDocument/rename",     "textDocument/prepareRename",
  };
  int version = 2;
  int id = 2;
  for (int edits = 0; edits < 12 && script.size() >= 4; ++edits) {
    const uint8_t line = uint8_t(script[0]), column = uint8_t(script[1]), removed = uint8_t(script[2]);
    const size_t inserted = std::min<size_t>(uint8_t(script[3]) % 32, script.size() - 4);
    const std::string text(script.substr(4, inserted));
    script.remove_prefix(4 + inserted);
    const json start = position(line, column);
    const json end = position(uint8_t(line + (removed >> 6)), uint8_t(column + (removed & 63)));
    server.receive(message(0, "textDocument/didChange",
                           json{{"textDocument", {{"uri", DOCUMENT}, {"version", version++}}},
                                {"contentChanges", json::array({{{"range", {{"start", start}, {"end", end}}},
                                                                 {"text", lsp::cp437ToUtf8(text)}}})}}));
    if (script.size() < 2) break;
    const uint8_t pick = uint8_t(script[0]), where = uint8_t(script[1]);
    script.remove_prefix(2);
    const json at = position(where >> 2, uint8_t(where * 7));
    json params{{"textDocument", {{"uri", DOCUMENT}}}, {"position", at}};
    if (pick % 8 == 7) {
      server.receive(message(id++, "textDocument/inlayHint",
                             json{{"textDocument", {{"uri", DOCUMENT}}},
                                  {"range", {{"start", position(0, 0)}, {"end", position(63, 0)}}}}));
      server.receive(message(id++, "textDocument/codeLens", json{{"textDocument", {{"uri", DOCUMENT}}}}));
      server.receive(message(id++, "textDocument/documentSymbol", json{{"textDocument", {{"uri", DOCUMENT}}}}));
      server.receive(message(id++, "workspace/symbol", json{{"query", text}}));
      continue;
    }
    const char* method = REQUESTS[pick % 7];
    if (pick % 7 == 2) params["context"] = {{"includeDeclaration", true}};
    if (pick % 7 == 5) params["newName"] = lsp::cp437ToUtf8(text.empty() ? std::string("X") : text);
    server.receive(message(id++, method, std::move(params)));
  }
  server.receive(message(id, "shutdown", nullptr));
  server.receive(message(0, "exit", nullptr));
  return 0;
}
