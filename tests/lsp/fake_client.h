#pragma once
// A client for in-process tests of the server: messages go straight to the
// server, which works on the calling thread, and everything it sends is kept.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lsp/server.h"
#include "tests/support/golden_runner.h"
#include "lsp/uri.h"

namespace lsp_testing {

using lsp::json;

class FakeClient : public lsp::Outbox {
 public:
  FakeClient() : server_(*this, lsp::Server::Options{false, nullptr}) {}

  void send(const json& message) override { received.push_back(message); }

  // Sends a request and returns the response to it.
  json request(const std::string& method, json params = json::object()) {
    const int id = nextId_++;
    server_.receive(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    for (const json& m : received) {
      if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
    }
    ADD_FAILURE() << "no response to " << method;
    return json();
  }
  // The result of a request that must succeed.
  json result(const std::string& method, json params = json::object()) {
    json r = request(method, std::move(params));
    EXPECT_TRUE(r.contains("result")) << method << ": " << r.dump();
    return r.value("result", json());
  }
  void notify(const std::string& method, json params = json::object()) {
    server_.receive(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  // initialize and initialized, with root as the workspace folder.
  void start(const std::filesystem::path& root, json options = json::object()) {
    result("initialize", json{{"processId", nullptr},
                              {"rootUri", lsp::pathToUri(root.string())},
                              {"capabilities", json::object()},
                              {"initializationOptions", std::move(options)}});
    notify("initialized");
  }
  void open(const std::filesystem::path& file, const std::string& text, int version = 1) {
    notify("textDocument/didOpen", json{{"textDocument",
                                         {{"uri", uri(file)}, {"languageId", "karvelo"}, {"version", version},
                                          {"text", text}}}});
  }
  void replace(const std::filesystem::path& file, const std::string& text, int version) {
    notify("textDocument/didChange", json{{"textDocument", {{"uri", uri(file)}, {"version", version}}},
                                          {"contentChanges", json::array({{{"text", text}}})}});
  }
  static std::string uri(const std::filesystem::path& file) { return lsp::pathToUri(file.string()); }

  // The diagnostics last published for a file (null when none were).
  json diagnostics(const std::filesystem::path& file) const {
    json last;
    for (const json& m : received) {
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri(file)) {
        last = m["params"]["diagnostics"];
      }
    }
    return last;
  }
  // The messages of those diagnostics, in order.
  std::vector<std::string> messages(const std::filesystem::path& file) const {
    std::vector<std::string> list;
    for (const json& d : diagnostics(file)) list.push_back(d["message"].get<std::string>());
    return list;
  }

  lsp::Server& server() { return server_; }
  std::vector<json> received;

 private:
  lsp::Server server_;
  int nextId_ = 1;
};

// A scratch folder that is removed again.
class ScratchFolder {
 public:
  ScratchFolder() : path_(std::filesystem::canonical(testing_support::makeScratchDir())) {}
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder (folders made as needed); returns its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    testing_support::writeFileBytes(file, bytes);
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace lsp_testing
