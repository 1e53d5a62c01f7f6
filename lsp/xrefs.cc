// The requests answered from the labels and macros the assemblies reported:
// symbols, definition, references, highlight, rename, a label's hover, the
// labels visible at a place, and the listing of each line.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "common/ascii_case.h"
#include "lsp/cp437.h"
#include "lsp/protocol.h"
#include "lsp/workspace.h"

namespace lsp {

namespace {

constexpr int SYMBOL_KIND_FUNCTION = 12;
constexpr int SYMBOL_KIND_CONSTANT = 14;
constexpr int SYMBOL_KIND_VARIABLE = 13;
constexpr int SYMBOL_KIND_FIELD = 8;
constexpr int SYMBOL_KIND_PROPERTY = 7;

std::string hexValue(int32_t value) {
  char text[16];
  const uint32_t u = uint32_t(value);
  std::snprintf(text, sizeof text, u <= 0xFF ? "$%02X" : u <= 0xFFFF ? "$%04X" : "$%08X", u);
  return text;
}

int symbolKind(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::MACRO:
      return SYMBOL_KIND_FUNCTION;
    case SymbolKind::EQUATE:
      return SYMBOL_KIND_CONSTANT;
    case SymbolKind::VARIABLE:
      return SYMBOL_KIND_VARIABLE;
    case SymbolKind::COUNTER:
      return SYMBOL_KIND_PROPERTY;
    case SymbolKind::LABEL:
      break;
  }
  return SYMBOL_KIND_FIELD;
}

const char* kindName(SymbolKind kind, bool local) {
  switch (kind) {
    case SymbolKind::MACRO:
      return "macro";
    case SymbolKind::EQUATE:
      return local ? "local equate" : "equate";
    case SymbolKind::VARIABLE:
      return local ? "local variable (=)" : "variable (=)";
    case SymbolKind::COUNTER:
      return local ? "local RS counter field" : "RS counter field";
    case SymbolKind::LABEL:
      break;
  }
  return local ? "local label" : "label";
}

json rangeOf(const SourceFile& file, const Place& place) {
  const int line = protocolLine(*file.bytes, file.lines, place.line);
  if (place.endColumn > place.column) return toJson(Range{{line, place.column}, {line, place.endColumn}});
  return toJson(Range{{line, 0}, {line, file.lines.lineLength(line)}});
}

bool contains(const Place& place, int line, int column) {
  return place.line == line && column >= place.column && column <= place.endColumn && place.endColumn > place.column;
}

// A name that may stand as a label: it keeps the line's fields as they are.
bool validName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (!(std::isalpha(first) || first == '_' || first == '.')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '_' || u == '.';
  });
}

}  // namespace

std::optional<Workspace::Found> Workspace::symbolAt(const DocumentText& d, Position p) const {
  for (const Analysis* analysis : analysesOf(d.uri)) {
    const int file = fileOf(*analysis, d.uri);
    for (const Definition& def : analysis->definitions) {
      if (def.place.file == file && contains(def.place, p.line, p.character)) return Found{analysis, def.key};
    }
    for (const Use& use : analysis->uses) {
      if (use.place.file == file && contains(use.place, p.line, p.character)) return Found{analysis, use.key};
    }
  }
  return std::nullopt;
}

int Workspace::fileOf(const Analysis& analysis, const std::string& uri) {
  for (size_t i = 0; i < analysis.files.size(); ++i) {
    if (analysis.files[i].uri == uri) return int(i);
  }
  return -1;
}

json Workspace::location(const Analysis& analysis, const Place& place) {
  const SourceFile& file = analysis.files.at(size_t(place.file));
  return json{{"uri", file.uri}, {"range", rangeOf(file, place)}};
}

json Workspace::definition(const json& params) {
  const auto d = document(params);
  const Position p = positionFrom(member(params, "position"));
  if (const std::optional<std::string> target = includedFileAt(*d, p)) {
    return json{{"uri", *target}, {"range", toJson(Range{})}};
  }
  const std::optional<Found> found = symbolAt(*d, p);
  if (!found) return nullptr;
  json result = json::array();
  for (const Definition& def : found->analysis->definitions) {
    if (def.key == found->key && def.place.file >= 0) result.push_back(location(*found->analysis, def.place));
  }
  return result;
}

json Workspace::references(const json& params) {
  const auto d = document(params);
  const Position p = positionFrom(member(params, "position"));
  bool declarations = true;
  if (params.contains("context") && params["context"].is_object()) {
    declarations = params["context"].value("includeDeclaration", true);
  }
  const std::optional<Found> found = symbolAt(*d, p);
  json result = json::array();
  if (!found) return result;
  std::set<std::string> seen;
  auto add = [&](const Place& place) {
    if (place.file < 0) return;
    json l = location(*found->analysis, place);
    if (seen.insert(l.dump()).second) result.push_back(std::move(l));
  };
  if (declarations) {
    for (const Definition& def : found->analysis->definitions) {
      if (def.key == found->key) add(def.place);
    }
  }
  for (const Use& use : found->analysis->uses) {
    if (use.key == found->key) add(use.place);
  }
  return result;
}

json Workspace::highlight(const json& params) {
  const auto d = document(params);
  const Position p = positionFrom(member(params, "position"));
  const std::optional<Found> found = symbolAt(*d, p);
  json result = json::array();
  if (!found) return result;
  const int file = fileOf(*found->analysis, d->uri);
  const SourceFile& source = found->analysis->files.at(size_t(file));
  for (const Definition& def : found->analysis->definitions) {
    if (def.key == found->key && def.place.file == file) result.push_back({{"range", rangeOf(source, def.place)}, {"kind", 3}});
  }
  for (const Use& use : found->analysis->uses) {
    if (use.key == found->key && use.place.file == file) result.push_back({{"range", rangeOf(source, use.place)}, {"kind", 2}});
  }
  return result;
}

json Workspace::documentSymbols(const json& params) {
  const auto d = document(params);
  json result = json::array();
  const std::vector<const Analysis*> analyses = analysesOf(d->uri);
  if (analyses.empty()) return result;
  const Analysis& analysis = *analyses.front();
  const int file = fileOf(analysis, d->uri);
  const SourceFile& source = analysis.files.at(size_t(file));
  // Local labels go under the global label before them in the file.
  json* current = nullptr;
  for (const Definition& def : analysis.definitions) {
    if (def.place.file != file) continue;
    json symbol{{"name", cp437ToUtf8(def.written)},
                {"detail", def.key.macro ? std::string("macro") : hexValue(def.value)},
                {"kind", symbolKind(def.kind)},
                {"range", rangeOf(source, def.place)},
                {"selectionRange", rangeOf(source, def.place)},
                {"children", json::array()}};
    if (def.key.local && current) {
      (*current)["children"].push_back(std::move(symbol));
    } else {
      result.push_back(std::move(symbol));
      current = def.key.local || def.key.macro ? nullptr : &result.back();
    }
  }
  return result;
}

json Workspace::workspaceSymbols(const json& params) {
  const std::string query = params.is_object() && params.contains("query") && params["query"].is_string()
                                ? utf8ToCp437(params["query"].get<std::string>()).bytes
                                : std::string();
  std::string folded = query;
  common::toUpperAscii(folded);
  json result = json::array();
  std::set<std::string> seen;
  for (const auto& [main, analysis] : analyses_) {
    for (const Definition& def : analysis.definitions) {
      if (def.key.local || def.place.file < 0) continue;
      if (!folded.empty() && def.key.name.find(folded) == std::string::npos) continue;
      json symbol{{"name", cp437ToUtf8(def.written)},
                  {"kind", symbolKind(def.kind)},
                  {"location", location(analysis, def.place)}};
      if (seen.insert(symbol.dump()).second) result.push_back(std::move(symbol));
      if (result.size() >= 1000) return result;
    }
  }
  return result;
}

json Workspace::labelHover(const DocumentText& d, Position p) const {
  const std::optional<Found> found = symbolAt(d, p);
  if (!found) return nullptr;
  std::string text;
  Place at;
  for (const Definition& def : found->analysis->definitions) {
    if (!(def.key == found->key)) continue;
    const SourceFile& file = found->analysis->files.at(size_t(def.place.file));
    const std::string name = file.path.substr(file.path.rfind('/') + 1);
    text = "**" + def.written + "**: " + kindName(def.kind, def.key.local);
    if (!def.key.macro) text += " = " + hexValue(def.value) + " (" + std::to_string(def.value) + ")";
    text += "\n\ndefined in line " + std::to_string(def.place.line + 1) + " of " + name;
    at = def.place;
    break;
  }
  if (text.empty()) text = "**" + found->key.name + "**: not defined";
  const std::string listing = listingText(d, p.line);
  if (!listing.empty()) text += "\n\n---\n\n" + listing;
  return json{{"contents", {{"kind", "markdown"}, {"value", cp437ToUtf8(text)}}}};
}

std::vector<std::pair<std::string, std::string>> Workspace::visibleLabels(const DocumentText& d, Position p) const {
  std::vector<std::pair<std::string, std::string>> locals, globals;
  const std::vector<const Analysis*> analyses = analysesOf(d.uri);
  if (analyses.empty()) return {};
  const Analysis& analysis = *analyses.front();
  const int file = fileOf(analysis, d.uri);
  // The local scope of the cursor: that of the last local label defined or
  // used on a line up to the cursor's in this file.
  uint64_t scope = 0;
  int best = -1;
  auto consider = [&](const SymbolKey& key, const Place& place) {
    if (key.local && place.file == file && place.line <= p.line && place.line >= best) {
      best = place.line;
      scope = key.scope;
    }
  };
  for (const Definition& def : analysis.definitions) consider(def.key, def.place);
  for (const Use& use : analysis.uses) consider(use.key, use.place);
  for (const Definition& def : analysis.definitions) {
    if (def.key.macro) continue;
    const std::string detail = std::string(kindName(def.kind, def.key.local)) + " " + hexValue(def.value);
    if (def.key.local) {
      if (def.key.scope == scope && best >= 0) locals.emplace_back("!" + def.written, detail);
    } else {
      globals.emplace_back(def.written, detail);
    }
  }
  locals.insert(locals.end(), globals.begin(), globals.end());
  return locals;
}

std::vector<std::pair<std::string, std::string>> Workspace::macroNames(const DocumentText& d) const {
  std::vector<std::pair<std::string, std::string>> names;
  for (const Analysis* analysis : analysesOf(d.uri)) {
    for (const Definition& def : analysis->definitions) {
      if (def.key.macro) names.emplace_back(def.written, "macro");
    }
  }
  return names;
}

json Workspace::prepareRename(const json& params) {
  const auto d = document(params);
  const Position p = positionFrom(member(params, "position"));
  const std::optional<Found> found = symbolAt(*d, p);
  if (!found) return nullptr;
  const int file = fileOf(*found->analysis, d->uri);
  for (const Definition& def : found->analysis->definitions) {
    if (def.key == found->key && def.place.file == file && contains(def.place, p.line, p.character)) {
      return rangeOf(found->analysis->files[size_t(file)], def.place);
    }
  }
  for (const Use& use : found->analysis->uses) {
    if (use.key == found->key && use.place.file == file && contains(use.place, p.line, p.character)) {
      return rangeOf(found->analysis->files[size_t(file)], use.place);
    }
  }
  return nullptr;
}

json Workspace::rename(const json& params) {
  const auto d = document(params);
  const Position p = positionFrom(member(params, "position"));
  std::string newName = utf8ToCp437(stringMember(params, "newName")).bytes;
  const std::optional<Found> found = symbolAt(*d, p);
  if (!found) throw RequestError(REQUEST_FAILED, "There is no label or macro here to rename.");
  if (found->key.local && !newName.empty() && newName[0] == '!') newName.erase(0, 1);
  if (!validName(newName)) {
    throw RequestError(REQUEST_FAILED, "\"" + cp437ToUtf8(newName) +
                                           "\" cannot be a name: it would change how the lines split (a name is "
                                           "letters, digits, _ and ., not starting with a digit).");
  }
  SymbolKey target = found->key;
  target.name = newName;
  common::toUpperAscii(target.name);
  for (const Definition& def : found->analysis->definitions) {
    SymbolKey other = def.key;
    if (other.macro == target.macro && other.local == target.local && other.name == target.name &&
        (!target.local || other.scope == target.scope) && !(other == found->key)) {
      throw RequestError(REQUEST_FAILED, "\"" + cp437ToUtf8(newName) + "\" is defined already, in line " +
                                             std::to_string(def.place.line + 1) + ".");
    }
  }
  // Every place of the name must be known to the column, or the rename
  // would leave some of them behind.
  auto located = [&](const Place& place) {
    if (place.file >= 0 && place.endColumn <= place.column) {
      const SourceFile& file = found->analysis->files.at(size_t(place.file));
      throw RequestError(REQUEST_FAILED, "\"" + cp437ToUtf8(found->key.name) + "\" cannot be renamed: line " +
                                             std::to_string(place.line + 1) + " of " +
                                             file.path.substr(file.path.rfind('/') + 1) +
                                             " uses it where the source does not spell it out.");
    }
  };
  for (const Definition& def : found->analysis->definitions) {
    if (def.key == found->key) located(def.place);
  }
  for (const Use& use : found->analysis->uses) {
    if (use.key == found->key) located(use.place);
  }
  std::map<std::string, json> edits;
  std::set<std::string> seen;
  auto add = [&](const Place& place) {
    if (place.file < 0 || place.endColumn <= place.column) return;
    const SourceFile& file = found->analysis->files.at(size_t(place.file));
    json edit{{"range", rangeOf(file, place)}, {"newText", cp437ToUtf8(newName)}};
    if (!seen.insert(file.uri + edit.dump()).second) return;
    edits[file.uri].push_back(std::move(edit));
  };
  for (const Definition& def : found->analysis->definitions) {
    if (def.key == found->key) add(def.place);
  }
  for (const Use& use : found->analysis->uses) {
    if (use.key == found->key) add(use.place);
  }
  json changes = json::object();
  for (auto& [uri, list] : edits) changes[uri] = std::move(list);
  return json{{"changes", std::move(changes)}};
}

}  // namespace lsp
