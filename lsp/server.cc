#include "lsp/server.h"

#include "lsp/protocol.h"
#include "platform/posix/posix_platform.h"

namespace lsp {

namespace {

constexpr const char* SERVER_VERSION = "1.0";

// window/logMessage types.
constexpr int LOG_ERROR = 1;
constexpr int LOG_WARNING = 2;

// The changes of a didChange notification.
std::vector<TextChange> changesFrom(const json& params) {
  std::vector<TextChange> changes;
  const json& list = member(params, "contentChanges");
  if (!list.is_array()) throw RequestError(INVALID_PARAMS, "contentChanges must be a list");
  for (const json& c : list) {
    TextChange change;
    change.utf8 = stringMember(c, "text");
    auto range = c.find("range");
    if (range != c.end() && !range->is_null()) change.range = rangeFrom(*range);
    changes.push_back(std::move(change));
  }
  return changes;
}

int64_t versionOf(const json& document) {
  auto v = document.find("version");
  if (v != document.end() && v->is_number_integer()) return v->get<int64_t>();
  return 0;
}

// The server's side of the workspace's callbacks.
class Publisher : public Workspace::Callbacks {
 public:
  explicit Publisher(Outbox& outbox) : outbox_(outbox) {}
  void publishDiagnostics(const std::string& uri, std::optional<int64_t> version, json diagnostics) override {
    json params{{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
    if (version) params["version"] = *version;
    outbox_.send(notification("textDocument/publishDiagnostics", std::move(params)));
  }
  void log(int type, const std::string& message) override {
    outbox_.send(notification("window/logMessage", json{{"type", type}, {"message", message}}));
  }

 private:
  Outbox& outbox_;
};

}  // namespace

Server::Server(Outbox& outbox, Options options) : outbox_(outbox), options_(options) {
  platform::FileSystem* disk = options_.disk;
  if (!disk) {
    hostDisk_ = std::make_unique<platform::posix::PosixFileSystem>();
    disk = hostDisk_.get();
  }
  publisher_ = std::make_unique<Publisher>(outbox_);
  workspace_ = std::make_unique<Workspace>(drafts_, *disk, *publisher_);
  if (options_.worker) worker_ = std::thread([this] { workerLoop(); });
}

Server::~Server() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopping_ = true;
  }
  queueReady_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void Server::post(std::function<void()> task) {
  if (!options_.worker) {
    task();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(task));
  }
  queueReady_.notify_one();
}

void Server::workerLoop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    task();
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      busy_ = false;
    }
    queueIdle_.notify_all();
  }
}

void Server::waitIdle() {
  if (!options_.worker) return;
  std::unique_lock<std::mutex> lock(queueMutex_);
  queueIdle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void Server::scheduleAssembly() {
  if (assemblyQueued_.exchange(true)) return;
  post([this] {
    assemblyQueued_ = false;
    workspace_->assemble();
  });
}

void Server::receiveMalformed(const std::string& reason) {
  outbox_.send(errorResponse(nullptr, PARSE_ERROR, reason));
}

void Server::receive(const json& message) {
  if (!message.is_object()) {
    outbox_.send(errorResponse(nullptr, INVALID_REQUEST, "a message must be a JSON object"));
    return;
  }
  auto idIt = message.find("id");
  auto methodIt = message.find("method");
  const bool hasId = idIt != message.end();
  json id = hasId ? *idIt : json();
  if (hasId && !(id.is_number_integer() || id.is_number_unsigned() || id.is_string() || id.is_null())) {
    outbox_.send(errorResponse(nullptr, INVALID_REQUEST, "a request id must be a number or a string"));
    return;
  }
  if (methodIt == message.end()) {
    // A response to a request of ours: nothing waits for it.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    outbox_.send(errorResponse(id, INVALID_REQUEST, "a message needs a method"));
    return;
  }
  if (!methodIt->is_string()) {
    if (hasId) outbox_.send(errorResponse(id, INVALID_REQUEST, "method must be a string"));
    return;
  }
  const std::string method = methodIt->get<std::string>();
  auto paramsIt = message.find("params");
  const json params = paramsIt == message.end() ? json::object() : *paramsIt;
  if (hasId) {
    handleRequest(id, method, params);
  } else {
    handleNotification(method, params);
  }
}

void Server::answer(const json& id, const std::function<json()>& handler) {
  try {
    outbox_.send(response(id, handler()));
  } catch (const RequestError& e) {
    outbox_.send(errorResponse(id, e.code, e.what()));
  } catch (const json::exception& e) {
    outbox_.send(errorResponse(id, INVALID_PARAMS, e.what()));
  } catch (const std::bad_alloc&) {
    outbox_.send(errorResponse(id, REQUEST_FAILED, "out of memory"));
  } catch (const std::exception& e) {
    outbox_.send(errorResponse(id, INTERNAL_ERROR, e.what()));
  }
}

void Server::handleRequest(const json& id, const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) {
      outbox_.send(errorResponse(id, INVALID_REQUEST, "initialize was sent before"));
      return;
    }
    // Answered at once: nothing is queued before it.
    answer(id, [&] { return initialize(params); });
    return;
  }
  if (!initialized_) {
    outbox_.send(errorResponse(id, SERVER_NOT_INITIALIZED, "the server is not initialised yet"));
    return;
  }
  if (shutdown_) {
    outbox_.send(errorResponse(id, INVALID_REQUEST, "the server has been shut down"));
    return;
  }
  if (method == "shutdown") {
    shutdown_ = true;
    post([this, id] { outbox_.send(response(id, nullptr)); });
    return;
  }
  using Handler = json (Workspace::*)(const json&);
  static const std::map<std::string, Handler> handlers{
      {"textDocument/hover", &Workspace::hover},
      {"textDocument/definition", &Workspace::definition},
      {"textDocument/references", &Workspace::references},
      {"textDocument/documentHighlight", &Workspace::highlight},
      {"textDocument/documentSymbol", &Workspace::documentSymbols},
      {"workspace/symbol", &Workspace::workspaceSymbols},
      {"textDocument/completion", &Workspace::completion},
      {"textDocument/inlayHint", &Workspace::inlayHints},
      {"textDocument/codeLens", &Workspace::codeLenses},
      {"textDocument/prepareRename", &Workspace::prepareRename},
      {"textDocument/rename", &Workspace::rename},
  };
  auto it = handlers.find(method);
  if (it == handlers.end()) {
    outbox_.send(errorResponse(id, METHOD_NOT_FOUND, "unknown method " + method));
    return;
  }
  const Handler handler = it->second;
  post([this, id, params, handler] {
    {
      std::lock_guard<std::mutex> lock(cancelMutex_);
      if (cancelled_.erase(id.dump()) > 0) {
        outbox_.send(errorResponse(id, REQUEST_CANCELLED, "the request was cancelled"));
        return;
      }
    }
    answer(id, [&] {
      workspace_->assemble();
      return (workspace_.get()->*handler)(params);
    });
    // A cancellation that came after the answer is not kept.
    std::lock_guard<std::mutex> lock(cancelMutex_);
    cancelled_.erase(id.dump());
  });
}

void Server::handleNotification(const std::string& method, const json& params) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize every notification but exit is dropped, and after
  // shutdown there is nothing more to do.
  if (!initialized_ || shutdown_) return;
  try {
    if (method == "textDocument/didOpen") {
      const json& document = member(params, "textDocument");
      drafts_.open(stringMember(document, "uri"), versionOf(document), stringMember(document, "text"));
      scheduleAssembly();
    } else if (method == "textDocument/didChange") {
      const json& document = member(params, "textDocument");
      if (!drafts_.change(stringMember(document, "uri"), versionOf(document), changesFrom(params))) {
        sendLog(LOG_WARNING, "didChange for a document that is not open: " + stringMember(document, "uri"));
      }
      scheduleAssembly();
    } else if (method == "textDocument/didClose") {
      drafts_.close(documentUri(params));
      scheduleAssembly();
    } else if (method == "textDocument/didSave") {
      scheduleAssembly();
    } else if (method == "workspace/didChangeConfiguration") {
      const json settings = params.is_object() && params.contains("settings") ? params["settings"] : json();
      // Assembled here: an assembly queued before would run with the old settings.
      post([this, settings] {
        workspace_->setClientSettings(settings);
        workspace_->assemble();
      });
    } else if (method == "workspace/didChangeWatchedFiles") {
      post([this] {
        workspace_->filesChanged();
        workspace_->assemble();
      });
    } else if (method == "$/cancelRequest") {
      const json& id = member(params, "id");
      std::lock_guard<std::mutex> lock(cancelMutex_);
      // Kept until the request comes up (or is answered); the bound keeps
      // a client that cancels what does not exist from filling memory.
      if (cancelled_.size() < 10000) cancelled_.insert(id.dump());
    }
    // Other notifications ("initialized", "$/setTrace" ...) need nothing.
  } catch (const RequestError& e) {
    sendLog(LOG_ERROR, method + ": " + e.what());
  } catch (const json::exception& e) {
    sendLog(LOG_ERROR, method + ": " + e.what());
  }
}

json Server::initialize(const json& params) {
  std::vector<std::string> folders;
  if (params.is_object()) {
    auto list = params.find("workspaceFolders");
    if (list != params.end() && list->is_array()) {
      for (const json& folder : *list) {
        if (folder.is_object() && folder.contains("uri") && folder["uri"].is_string()) {
          folders.push_back(folder["uri"].get<std::string>());
        }
      }
    }
    auto root = params.find("rootUri");
    if (folders.empty() && root != params.end() && root->is_string()) folders.push_back(root->get<std::string>());
    auto rootPath = params.find("rootPath");
    if (folders.empty() && rootPath != params.end() && rootPath->is_string()) {
      folders.push_back("file://" + rootPath->get<std::string>());
    }
  }
  const json options = params.is_object() && params.contains("initializationOptions")
                           ? params["initializationOptions"]
                           : json();
  post([this, folders, options] {
    workspace_->setRoots(folders);
    workspace_->setClientSettings(options);
  });
  initialized_ = true;
  json capabilities{
      {"positionEncoding", "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"documentSymbolProvider", true},
      {"workspaceSymbolProvider", true},
      {"completionProvider", {{"triggerCharacters", json::array({"!", "."})}}},
      {"inlayHintProvider", true},
      {"codeLensProvider", {{"resolveProvider", false}}},
      {"renameProvider", {{"prepareProvider", true}}},
  };
  return json{{"capabilities", capabilities}, {"serverInfo", {{"name", "karvelo-lsp"}, {"version", SERVER_VERSION}}}};
}

void Server::sendLog(int type, const std::string& message) {
  outbox_.send(notification("window/logMessage", json{{"type", type}, {"message", message}}));
}

}  // namespace lsp
