// karvelo-lsp: the language server for karvelo sources, over standard input
// and output.

#include <iostream>

#include "lsp/server.h"
#include "lsp/transport.h"

namespace {

class StreamOutbox : public lsp::Outbox {
 public:
  explicit StreamOutbox(std::ostream& out) : writer_(out) {}
  void send(const lsp::json& message) override { writer_.send(message); }

 private:
  lsp::MessageWriter writer_;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stdio") continue;  // what some clients pass: the only transport there is
    if (arg == "--version") {
      std::cout << "karvelo-lsp 1.0\n";
      return 0;
    }
    std::cerr << "usage: karvelo-lsp [--stdio]\n"
                 "The language server for karvelo sources: the protocol on standard input and output.\n";
    return arg == "-h" || arg == "--help" ? 0 : 2;
  }
  std::ios::sync_with_stdio(false);
  StreamOutbox outbox(std::cout);
  lsp::MessageReader reader(std::cin);
  int status = 1;  // the input ended without exit
  {
    lsp::Server server(outbox, lsp::Server::Options{});
    for (;;) {
      lsp::MessageReader::Result r = reader.next();
      if (r.kind == lsp::MessageReader::Result::Kind::END) break;
      if (r.kind == lsp::MessageReader::Result::Kind::MALFORMED) {
        server.receiveMalformed(r.reason);
        continue;
      }
      server.receive(r.message);
      if (server.exited()) {
        status = server.exitCode();
        break;
      }
    }
    server.waitIdle();
  }
  return status;
}
