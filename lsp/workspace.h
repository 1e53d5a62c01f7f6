#pragma once
// The language side of the server: the open documents, the settings, which
// files are main files, their assemblies, and the features the protocol
// asks for, each answered from the newest assemblies as protocol JSON.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/analysis.h"
#include "lsp/documents.h"
#include "lsp/settings.h"
#include "platform/platform.h"

namespace lsp {

using nlohmann::json;

class Workspace {
 public:
  // What the workspace tells the client.
  class Callbacks {
   public:
    virtual ~Callbacks() = default;
    virtual void publishDiagnostics(const std::string& uri, std::optional<int64_t> version, json diagnostics) = 0;
    virtual void log(int type, const std::string& message) = 0;
  };

  Workspace(const DraftStore& drafts, platform::FileSystem& disk, Callbacks& callbacks);

  // The workspace folders (URIs); the first is the root.
  void setRoots(const std::vector<std::string>& folderUris);
  // The client's settings (the value under "karvelo", or the section itself).
  void setClientSettings(const json& value);
  // Files on disk may have changed: every main file is assembled again.
  void filesChanged();

  // Assembles again what the changes since the last call touch, and
  // publishes the diagnostics that changed.
  void assemble();

  // The requests; params as the protocol gives them, the result as it wants it.
  json hover(const json& params);
  json definition(const json& params);
  json references(const json& params);
  json highlight(const json& params);
  json documentSymbols(const json& params);
  json workspaceSymbols(const json& params);
  json completion(const json& params);
  json inlayHints(const json& params);
  json codeLenses(const json& params);
  json prepareRename(const json& params);
  json rename(const json& params);

  // The settings in force.
  [[nodiscard]] const Settings& settings() const { return settings_; }
  // The assemblies, by main file path.
  [[nodiscard]] const std::map<std::string, Analysis>& analyses() const { return analyses_; }

 private:
  // The open document a request names, or throws.
  [[nodiscard]] std::shared_ptr<const DocumentText> document(const json& params) const;
  // The label or macro at a position, in the assembly that reported it.
  struct Found {
    const Analysis* analysis;
    SymbolKey key;
  };
  [[nodiscard]] std::optional<Found> symbolAt(const DocumentText& d, Position p) const;
  [[nodiscard]] static int fileOf(const Analysis& analysis, const std::string& uri);
  [[nodiscard]] static json location(const Analysis& analysis, const Place& place);
  [[nodiscard]] json labelHover(const DocumentText& d, Position p) const;
  // Labels visible at a position (local labels of its scope first) and
  // macros, each with a detail line.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> visibleLabels(const DocumentText& d,
                                                                               Position p) const;
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> macroNames(const DocumentText& d) const;
  // The listing of a line: its text, and every line's of a document.
  [[nodiscard]] static std::string listingOf(const Listing& l);
  [[nodiscard]] const Listing* listingAt(const DocumentText& d, int line) const;
  [[nodiscard]] std::string listingText(const DocumentText& d, int line) const;
  [[nodiscard]] std::vector<std::pair<int, std::string>> listingLines(const DocumentText& d) const;
  // The file an INCLUDE or INCBIN line read.
  [[nodiscard]] std::optional<std::string> includedFileAt(const DocumentText& d, Position p) const;

  // Reads karvelo.json (the editor's text of it when it is open).
  void loadProjectFile(const DocumentSet& documents);
  // The main files to assemble now.
  [[nodiscard]] std::vector<std::string> mainFiles(const DocumentSet& documents) const;
  // True when an assembly read a file whose text has changed since.
  [[nodiscard]] bool outOfDate(const Analysis& analysis, const DocumentSet& documents) const;
  void publish(const DocumentSet& documents);
  // The assemblies that read the file of uri, its own first.
  [[nodiscard]] std::vector<const Analysis*> analysesOf(const std::string& uri) const;
  [[nodiscard]] std::string rootFolder() const;

  const DraftStore& drafts_;
  platform::FileSystem& disk_;
  Callbacks& callbacks_;
  std::vector<std::string> roots_;  // canonical folder paths
  SettingsLayer clientLayer_;
  SettingsLayer projectLayer_;
  std::string projectText_;  // karvelo.json as last read
  bool haveProjectFile_ = false;
  Settings settings_;
  bool dirty_ = true;  // assemble everything again
  uint64_t generation_ = UINT64_MAX;
  std::set<std::string> openUris_;  // the documents open at the last assembly
  std::map<std::string, Analysis> analyses_;
  // What was last published for each URI, and for which version.
  std::map<std::string, std::pair<std::optional<int64_t>, json>> published_;
};

}  // namespace lsp
