#include "lsp/workspace.h"

#include <algorithm>
#include <set>

#include "lsp/assembly.h"
#include "lsp/cp437.h"
#include "lsp/overlay_fs.h"
#include "lsp/protocol.h"
#include "lsp/uri.h"

namespace lsp {

namespace {

constexpr const char* PROJECT_FILE = "karvelo.json";
constexpr int LOG_WARNING = 2;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

Workspace::Workspace(const DraftStore& drafts, platform::FileSystem& disk, Callbacks& callbacks)
    : drafts_(drafts), disk_(disk), callbacks_(callbacks) {}

void Workspace::setRoots(const std::vector<std::string>& folderUris) {
  roots_.clear();
  for (const std::string& uri : folderUris) {
    if (std::optional<std::string> path = uriToPath(uri)) roots_.push_back(canonicalPath(*path));
  }
  dirty_ = true;
}

void Workspace::setClientSettings(const json& value) {
  std::vector<std::string> problems;
  const json* section = karveloSection(value);
  clientLayer_ = section ? readSettings(*section, problems) : SettingsLayer{};
  for (const std::string& p : problems) callbacks_.log(LOG_WARNING, p);
  dirty_ = true;
}

void Workspace::filesChanged() { dirty_ = true; }

std::string Workspace::rootFolder() const { return roots_.empty() ? std::string() : roots_.front(); }

void Workspace::loadProjectFile(const DocumentSet& documents) {
  const std::string root = rootFolder();
  if (root.empty()) return;
  const std::string path = joinPath(root, PROJECT_FILE);
  std::optional<std::string> text;
  for (const auto& [uri, document] : documents) {
    // The editor's text of it is JSON in Unicode: taken back to UTF-8.
    if (document->path == path) text = cp437ToUtf8(document->bytes);
  }
  if (!text) text = platform::readWholeFile(disk_, path);
  if (text.has_value() == haveProjectFile_ && (!text || *text == projectText_)) return;
  haveProjectFile_ = text.has_value();
  projectText_ = text.value_or(std::string());
  projectLayer_ = SettingsLayer{};
  if (text) {
    json parsed = json::parse(*text, nullptr, false);
    std::vector<std::string> problems;
    if (parsed.is_discarded()) {
      problems.push_back(std::string(PROJECT_FILE) + " is not valid JSON; it is not used.");
    } else {
      projectLayer_ = readSettings(parsed, problems);
    }
    for (const std::string& p : problems) callbacks_.log(LOG_WARNING, std::string(PROJECT_FILE) + ": " + p);
  }
  dirty_ = true;
}

std::vector<std::string> Workspace::mainFiles(const DocumentSet& documents) const {
  std::vector<std::string> mains;
  if (!settings_.mainFiles.empty()) {
    const std::string root = rootFolder();
    for (const std::string& name : settings_.mainFiles) {
      mains.push_back(normalPath(joinPath(root.empty() ? "/" : root, name)));
    }
    return mains;
  }
  // Every open document that no other main file's assembly read.
  std::set<std::string> included;
  for (const auto& [main, analysis] : analyses_) {
    for (size_t i = 1; i < analysis.files.size(); ++i) included.insert(analysis.files[i].path);
  }
  for (const auto& [uri, document] : documents) {
    if (document->path.empty() || included.count(document->path)) continue;
    if (document->path.size() >= 13 && document->path.substr(document->path.size() - 13) == "/karvelo.json") continue;
    mains.push_back(document->path);
  }
  return mains;
}

bool Workspace::outOfDate(const Analysis& analysis, const DocumentSet& documents) const {
  std::map<std::string, const DocumentText*> open;
  for (const auto& [uri, document] : documents) {
    if (!document->path.empty()) open[document->path] = document.get();
  }
  for (const SourceFile& f : analysis.files) {
    auto it = open.find(f.path);
    const DocumentText* now = it == open.end() ? nullptr : it->second;
    if (now != f.document.get()) return true;
  }
  return false;
}

void Workspace::assemble() {
  const uint64_t generation = drafts_.generation();
  if (!dirty_ && generation == generation_) return;
  const DocumentSet documents = drafts_.snapshot();
  // A document opened or closed may be a file an assembly looked for.
  std::set<std::string> open;
  for (const auto& [uri, document] : documents) open.insert(uri);
  if (open != openUris_) dirty_ = true;
  openUris_ = std::move(open);
  loadProjectFile(documents);
  settings_ = combine(clientLayer_, projectLayer_);

  const std::string root = rootFolder();
  std::vector<std::string> allowed = roots_;
  for (const std::string& folder : settings_.includeFolders) {
    allowed.push_back(canonicalPath(joinPath(root.empty() ? "/" : root, folder)));
  }

  std::vector<std::string> mains = mainFiles(documents);
  std::map<std::string, Analysis> next;
  for (const std::string& main : mains) {
    auto old = analyses_.find(main);
    if (!dirty_ && old != analyses_.end() && !outOfDate(old->second, documents)) {
      next.emplace(main, std::move(old->second));
      continue;
    }
    std::vector<std::string> folders = allowed;
    // Without a workspace the main file's folder is the one files are read from.
    if (roots_.empty()) folders.push_back(canonicalPath(folderOf(main)));
    const std::string directory = haveProjectFile_ && !root.empty() ? root : folderOf(main);
    AssemblyInput input{main, directory, folders, documents, settings_, disk_};
    next.emplace(main, assembleMain(input));
  }
  if (settings_.mainFiles.empty()) {
    // A document that another main file includes is not a main file itself.
    std::set<std::string> included;
    for (const auto& [main, analysis] : next) {
      for (size_t i = 1; i < analysis.files.size(); ++i) {
        if (analysis.files[i].path != main) included.insert(analysis.files[i].path);
      }
    }
    for (auto it = next.begin(); it != next.end();) {
      it = included.count(it->first) && next.size() > 1 ? next.erase(it) : std::next(it);
    }
  }
  analyses_ = std::move(next);
  dirty_ = false;
  generation_ = generation;
  publish(documents);
}

namespace {

json diagnosticJson(const Analysis& analysis, const Diagnostic& d);

json rangeJson(const SourceFile& file, const Place& place) {
  const int line = protocolLine(*file.bytes, file.lines, place.line);
  if (place.endColumn > place.column) return toJson(Range{{line, place.column}, {line, place.endColumn}});
  return toJson(Range{{line, 0}, {line, file.lines.lineLength(line)}});
}

json diagnosticJson(const Analysis& analysis, const Diagnostic& d) {
  const int index = d.place.file >= 0 && size_t(d.place.file) < analysis.files.size() ? d.place.file : 0;
  json out{{"range", rangeJson(analysis.files[size_t(index)], d.place)},
           {"severity", d.severity},
           {"source", "karvelo"},
           {"message", d.message}};
  if (!d.related.empty()) {
    json related = json::array();
    for (const RelatedInfo& r : d.related) {
      if (r.place.file < 0 || size_t(r.place.file) >= analysis.files.size()) continue;
      const SourceFile& f = analysis.files[size_t(r.place.file)];
      related.push_back({{"location", {{"uri", f.uri}, {"range", rangeJson(f, r.place)}}}, {"message", r.message}});
    }
    out["relatedInformation"] = std::move(related);
  }
  return out;
}

}  // namespace

void Workspace::publish(const DocumentSet& documents) {
  std::map<std::string, std::pair<std::optional<int64_t>, json>> now;
  std::map<std::string, std::set<std::string>> seen;
  for (const auto& [uri, document] : documents) {
    auto& entry = now[uri];
    entry.first = document->version;
    entry.second = json::array();
    for (size_t offset : document->unmappable) {
      const Position p = document->lines.position(offset);
      entry.second.push_back({{"range", toJson(Range{p, {p.line, p.character + 1}})},
                              {"severity", int(SEVERITY_WARNING)},
                              {"source", "karvelo"},
                              {"message", "This character is not in code page 437: it is saved and assembled as ?."}});
    }
  }
  for (const auto& [main, analysis] : analyses_) {
    if (analysis.files.empty()) continue;
    for (const Diagnostic& d : analysis.diagnostics) {
      const int index = d.place.file >= 0 && size_t(d.place.file) < analysis.files.size() ? d.place.file : 0;
      const SourceFile& file = analysis.files[size_t(index)];
      json j = diagnosticJson(analysis, d);
      // A file two main files include would otherwise show its messages twice.
      if (!seen[file.uri].insert(j.dump()).second) continue;
      auto& entry = now[file.uri];
      if (entry.second.is_null()) entry.second = json::array();
      if (file.document) entry.first = file.document->version;
      entry.second.push_back(std::move(j));
    }
  }
  for (auto& [uri, entry] : now) {
    auto old = published_.find(uri);
    if (old != published_.end() && old->second == entry) continue;
    callbacks_.publishDiagnostics(uri, entry.first, entry.second);
  }
  for (const auto& [uri, entry] : published_) {
    if (!now.count(uri) && !entry.second.empty()) callbacks_.publishDiagnostics(uri, std::nullopt, json::array());
  }
  published_ = std::move(now);
}

std::vector<const Analysis*> Workspace::analysesOf(const std::string& uri) const {
  std::vector<const Analysis*> found;
  for (const auto& [main, analysis] : analyses_) {
    if (!analysis.files.empty() && analysis.files[0].uri == uri) found.insert(found.begin(), &analysis);
    else if (std::any_of(analysis.files.begin(), analysis.files.end(),
                         [&](const SourceFile& f) { return f.uri == uri; })) {
      found.push_back(&analysis);
    }
  }
  return found;
}

}  // namespace lsp
