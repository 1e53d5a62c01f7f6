#pragma once
// The protocol side of the server: the lifecycle, the mapping of each method
// to a call of the workspace, and the order in which work is done.
//
// The reading thread hands every message to receive(). Document changes go
// into the draft store at once; requests, and one assembly for any number
// of changes that arrive meanwhile, go to a worker thread in the order they
// came, so that a request is answered from an assembly of the text it was
// sent after, and only the newest text is ever assembled. Without the
// worker (Options::worker false) everything runs inside receive(), which
// makes the server deterministic for tests.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "lsp/documents.h"
#include "lsp/workspace.h"

namespace lsp {

using nlohmann::json;

// Where the server's messages go.
class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void send(const json& message) = 0;
};

class Server {
 public:
  struct Options {
    bool worker = true;  // work on a thread of its own
    platform::FileSystem* disk = nullptr;  // the files on disk; null: the host's
  };
  Server(Outbox& outbox, Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Takes one message from the client.
  void receive(const json& message);
  // A message that could not be read (its header or its JSON).
  void receiveMalformed(const std::string& reason);
  // Waits until all work handed over so far is done.
  void waitIdle();

  // True once the client sent exit; the program then ends with exitCode().
  [[nodiscard]] bool exited() const { return exited_; }
  // 0 after shutdown and exit, 1 after exit without shutdown.
  [[nodiscard]] int exitCode() const { return shutdown_ ? 0 : 1; }

 private:
  void handleRequest(const json& id, const std::string& method, const json& params);
  void handleNotification(const std::string& method, const json& params);
  // Runs a request's handler and sends its answer (or its error).
  void answer(const json& id, const std::function<json()>& handler);
  json initialize(const json& params);
  // Puts work behind what is queued (or does it now without a worker).
  void post(std::function<void()> task);
  // Queues an assembly unless one is queued already.
  void scheduleAssembly();
  void workerLoop();
  void sendLog(int type, const std::string& message);

  Outbox& outbox_;
  Options options_;
  DraftStore drafts_;
  std::unique_ptr<platform::FileSystem> hostDisk_;
  std::unique_ptr<Workspace::Callbacks> publisher_;
  std::unique_ptr<Workspace> workspace_;

  std::atomic<bool> initialized_{false};
  std::atomic<bool> shutdown_{false};
  std::atomic<bool> exited_{false};
  std::atomic<bool> assemblyQueued_{false};

  std::mutex cancelMutex_;
  std::set<std::string> cancelled_;  // ids (as JSON text) of requests to drop

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::condition_variable queueIdle_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace lsp
