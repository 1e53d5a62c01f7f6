#include "lsp/recorder.h"

#include <algorithm>

#include "assembler/core/messages.h"
#include "common/ascii_case.h"
#include "lsp/cp437.h"
#include "lsp/uri.h"

namespace lsp {

namespace {

// The characters of a name, as the expression scanner takes them.
bool nameCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' ||
         c == '?' || c == 0x9C;
}

std::string upper(std::string_view name) {
  std::string s(name);
  common::toUpperAscii(s);
  return s;
}

// Where name stands as a whole word in line (before its comment), the
// first such place written with a "!" in front when local says so, or -1.
int findWord(std::string_view line, std::string_view name, bool local) {
  if (name.empty()) return -1;
  int fallback = -1;
  for (size_t at = 0; at + name.size() <= line.size(); ++at) {
    if (line[at] == ';') break;
    if (at > 0 && nameCharacter(static_cast<unsigned char>(line[at - 1]))) continue;
    if (!common::equalsIgnoreCase(line.substr(at, name.size()), name)) continue;
    const size_t end = at + name.size();
    if (end < line.size() && nameCharacter(static_cast<unsigned char>(line[end]))) continue;
    const bool bang = at > 0 && line[at - 1] == '!';
    if (bang == local) return int(at);
    if (fallback < 0) fallback = int(at);
  }
  return fallback;
}

SymbolKind kindOf(karvelo::DefinitionKind kind) {
  switch (kind) {
    case karvelo::DefinitionKind::Equate:
      return SymbolKind::EQUATE;
    case karvelo::DefinitionKind::Variable:
      return SymbolKind::VARIABLE;
    case karvelo::DefinitionKind::Counter:
      return SymbolKind::COUNTER;
    case karvelo::DefinitionKind::Label:
      break;
  }
  return SymbolKind::LABEL;
}

}  // namespace

int Recorder::fileNumber(std::string_view name) {
  if (lastFile_ >= 0 && name == lastName_) return lastFile_;
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) {
    names_.emplace_back(name);
    it = names_.end() - 1;
  }
  lastName_.assign(name);
  lastFile_ = int(it - names_.begin());
  return lastFile_;
}

Recorder::RawPlace Recorder::here(std::string_view fileName, uint16_t line, bool inMacro) {
  RawPlace p;
  p.file = fileNumber(fileName);
  p.line = int(line) - 1;
  p.inMacro = inMacro;
  if (inMacro) {
    // The innermost expansion that has started a line.
    for (auto frame = calls_.rbegin(); frame != calls_.rend(); ++frame) {
      if (frame->bodyIndex < 0) continue;
      if (frame->file >= 0) {
        p.bodyFile = frame->file;
        p.bodyLine = frame->line + 1 + frame->bodyIndex;
      }
      break;
    }
  }
  return p;
}

void Recorder::labelDefined(const karvelo::LabelDefinition& d) {
  if (d.line == 0) return;  // the labels every assembly starts with
  RawName n;
  n.key = SymbolKey{upper(d.name), d.local, d.scope, false};
  n.written.assign(d.name);
  n.place = here(d.fileName, d.line, d.inMacro);
  if (d.column >= 0 && !d.inMacro) {
    n.place.column = d.column + (d.local ? 1 : 0);
    n.place.endColumn = n.place.column + int(d.name.size());
  }
  n.definition = true;
  n.kind = kindOf(d.kind);
  n.value = d.value;
  symbols_.push_back(std::move(n));
}

void Recorder::labelUsed(const karvelo::LabelUse& use) {
  RawName n;
  n.key = SymbolKey{upper(use.name), use.local, use.scope, false};
  n.place = here(use.fileName, use.line, use.inMacro);
  if (!use.inMacro) {
    n.place.column = use.column;
    n.place.endColumn = use.endColumn;
  }
  symbols_.push_back(std::move(n));
}

void Recorder::macroDefined(std::string_view name, std::string_view fileName, uint16_t line) {
  if (name.empty()) return;
  const bool inMacro = !calls_.empty();
  RawName n;
  n.key = SymbolKey{upper(name), false, 0, true};
  n.written.assign(name);
  n.place = here(fileName, line, inMacro);
  n.definition = true;
  n.kind = SymbolKind::MACRO;
  // The body follows the MACRO line in its file (not known for one that an
  // expansion defines).
  if (!inMacro) macroDefinitions_.emplace(n.key.name, std::make_pair(n.place.file, n.place.line));
  symbols_.push_back(std::move(n));
}

void Recorder::macroCalled(std::string_view name, std::string_view fileName, uint16_t line, int column) {
  const bool inMacro = !calls_.empty();
  RawName n;
  n.key = SymbolKey{upper(name), false, 0, true};
  n.written.assign(name);
  n.place = here(fileName, line, inMacro);
  if (!inMacro && column >= 0) {
    n.place.column = column;
    n.place.endColumn = column + int(name.size());
  }
  MacroFrame frame;
  auto def = macroDefinitions_.find(n.key.name);
  if (def != macroDefinitions_.end()) {
    frame.file = def->second.first;
    frame.line = def->second.second;
  }
  symbols_.push_back(std::move(n));
  calls_.push_back(frame);
}

void Recorder::macroEnded() {
  if (!calls_.empty()) calls_.pop_back();
}

void Recorder::macroLine(size_t index, std::string_view /*text*/) {
  if (!calls_.empty()) calls_.back().bodyIndex = int(std::min<size_t>(index, 1u << 30));
}

void Recorder::loopStarted(std::string_view fileName, uint16_t line) {
  LoopFrame frame;
  frame.counted = calls_.empty();
  frame.file = fileNumber(fileName);
  frame.line = int(line) - 1;
  frame.bytesBefore = bytes_;
  loops_.push_back(frame);
}

void Recorder::loopEnded() {
  if (loops_.empty()) return;
  const LoopFrame frame = loops_.back();
  loops_.pop_back();
  if (!frame.counted || bytes_ == frame.bytesBefore || frame.line < 0) return;
  RawListing& l = listingAt(frame.file, frame.line);
  if (l.bytes == 0) {
    l.address = frame.address;
    l.fillIndex = frame.fillIndex;
  }
  l.bytes = int32_t(std::min<int64_t>(l.bytes + (bytes_ - frame.bytesBefore), INT32_MAX));
  l.passes += 1;
  l.fromLoop = true;
}

Recorder::RawListing& Recorder::listingAt(int file, int line) {
  if (size_t(file) >= listingSlots_.size()) listingSlots_.resize(size_t(file) + 1);
  std::vector<int32_t>& slots = listingSlots_[size_t(file)];
  if (size_t(line) >= slots.size()) slots.resize(size_t(line) + 1, 0);
  int32_t& slot = slots[size_t(line)];
  if (slot == 0) {
    listings_.emplace_back();
    slot = int32_t(listings_.size());
  }
  return listings_[size_t(slot - 1)];
}

void Recorder::bytesEmitted(const karvelo::Emission& e) {
  bytes_ += e.count;
  for (LoopFrame& loop : loops_) {
    if (loop.address < 0) {
      loop.address = e.address;
      loop.fillIndex = e.fillIndex;
    }
  }
  if (e.line == 0) return;
  RawListing& l = listingAt(fileNumber(e.fileName), int(e.line) - 1);
  if (l.bytes == 0 && l.passes == 0) {
    l.address = e.address;
    l.fillIndex = e.fillIndex;
  }
  l.bytes = int32_t(std::min<int64_t>(int64_t(l.bytes) + e.count, INT32_MAX));
  if (e.inMacro) {
    l.fromMacro = true;
  } else {
    l.passes += 1;
  }
}

void Recorder::fileOpened(karvelo::InclusionKind kind, std::string_view name, std::string_view fileName,
                          uint16_t line, int column, int endColumn) {
  RawPlace place = here(fileName, line, !calls_.empty());
  if (!place.inMacro && column >= 0) {
    place.column = column;
    place.endColumn = endColumn;
  }
  inclusions_.emplace_back(place, std::string(name));
  lastInclude_ = place;
  haveInclude_ = kind == karvelo::InclusionKind::Include;
}

uint32_t Recorder::forwardReference(std::string_view fileName, uint16_t line, bool inMacro) {
  references_.push_back(here(fileName, line, inMacro));
  return uint32_t(references_.size());
}

void Recorder::report(const karvelo::Diagnostic& d) {
  RawDiagnostic r;
  r.severity = d.kind == karvelo::DiagnosticKind::Warning ? 2 : 1;
  r.message.assign(d.message);
  if (d.kind == karvelo::DiagnosticKind::Failure) {
    if (!d.text.empty()) r.message += " " + std::string(d.text);
  } else if (d.atReference) {
    r.message += "\n" + std::string(d.text);
  }
  if (d.hasDetail) r.message += "\n" + std::string(d.detail);
  r.inLoop = d.inLoop;
  if (d.kind == karvelo::DiagnosticKind::Error && d.error == karvelo::ErrorId::FILE_NOT_FOUND && d.line == 0 &&
      haveInclude_) {
    // Reported from inside the file that could not be opened: its INCLUDE line.
    r.place = lastInclude_;
    r.place.column = r.place.endColumn = -1;
  } else if (d.inFixup && resolving_ > 0 && resolving_ <= references_.size()) {
    // A reference evaluated again where its scope ended: the line that made it.
    r.place = references_[resolving_ - 1];
    r.fixup = true;
  } else {
    r.place = here(d.fileName, d.line, d.inMacro);
    if (d.inMacro) r.expanded.assign(d.text);
  }
  diagnostics_.push_back(std::move(r));
}

void Recorder::finish(Analysis& result, const std::function<std::string(const std::string&)>& pathOf,
                      const karvelo::ImageBytes& image) const {
  // The files of the run's names.
  std::vector<int> files(names_.size(), -1);
  for (size_t i = 0; i < names_.size(); ++i) {
    const std::string path = pathOf(names_[i]);
    if (!path.empty()) files[i] = result.fileIndex(path);
  }
  auto fileOf = [&](int name) { return name >= 0 && size_t(name) < files.size() ? files[size_t(name)] : -1; };
  auto lineText = [&](int file, int line) -> std::string_view {
    if (file < 0 || line < 0) return {};
    const SourceFile& f = result.files[size_t(file)];
    return f.lines.line(protocolLine(*f.bytes, f.lines, line));
  };
  // A place in a file, the name found in its line where the engine gave no
  // column (or gave one that the file's text does not bear out).
  auto place = [&](const RawPlace& raw, std::string_view name, bool local) {
    Place p;
    p.file = fileOf(raw.file);
    p.line = std::max(raw.line, 0);
    if (name.empty() || p.file < 0) return p;
    const std::string_view text = lineText(p.file, p.line);
    if (raw.column >= 0 && raw.endColumn > raw.column && size_t(raw.endColumn) <= text.size() &&
        common::equalsIgnoreCase(text.substr(size_t(raw.column), size_t(raw.endColumn - raw.column)), name)) {
      p.column = raw.column;
      p.endColumn = raw.endColumn;
      return p;
    }
    int at = findWord(text, name, local);
    if (at < 0 && raw.inMacro && fileOf(raw.bodyFile) >= 0) {
      // Not an argument of the call: a name of the macro's body.
      p.file = fileOf(raw.bodyFile);
      p.line = raw.bodyLine;
      at = findWord(lineText(p.file, p.line), name, local);
    }
    if (at >= 0) {
      p.column = at;
      p.endColumn = at + int(name.size());
    }
    return p;
  };

  size_t definitions = 0;
  for (const RawName& n : symbols_) definitions += n.definition ? 1 : 0;
  result.definitions.reserve(definitions);
  result.uses.reserve(symbols_.size() - definitions);
  for (const RawName& n : symbols_) {
    const Place p = place(n.place, n.definition ? std::string_view(n.written) : std::string_view(n.key.name),
                          n.key.local);
    if (p.file < 0) continue;
    if (n.definition) {
      result.definitions.push_back(Definition{n.key, n.written, n.kind, n.value, p});
    } else {
      result.uses.push_back(Use{n.key, p});
    }
  }

  // By file and line: the files in the order of the assembly's, each one's
  // lines in order.
  std::vector<std::pair<int, size_t>> order;
  for (size_t name = 0; name < listingSlots_.size(); ++name) {
    if (fileOf(int(name)) >= 0) order.emplace_back(fileOf(int(name)), name);
  }
  std::sort(order.begin(), order.end());
  result.listings.reserve(listings_.size());
  for (const auto& [file, name] : order) {
    const std::vector<int32_t>& slots = listingSlots_[name];
    for (size_t line = 0; line < slots.size(); ++line) {
      if (slots[line] == 0) continue;
      const RawListing& raw = listings_[size_t(slots[line] - 1)];
      Listing l;
      l.place.file = file;
      l.place.line = int(line);
      l.address = raw.address;
      l.bytes = raw.bytes;
      l.passes = raw.passes;
      l.fromMacro = raw.fromMacro;
      l.fromLoop = raw.fromLoop;
      for (int64_t i = raw.fillIndex; i >= 0 && i < int64_t(raw.fillIndex) + raw.bytes && l.firstCount < 8 &&
                                      size_t(i) < image.size();
           ++i) {
        l.firstBytes[l.firstCount++] = image[size_t(i)];
      }
      result.listings.push_back(l);
    }
  }

  for (const auto& [raw, name] : inclusions_) {
    const std::string path = pathOf(name);
    if (path.empty()) continue;
    Inclusion inclusion;
    inclusion.place = place(raw, {}, false);
    if (raw.column >= 0 && raw.endColumn > raw.column) {
      inclusion.place.column = raw.column;
      inclusion.place.endColumn = raw.endColumn;
    }
    inclusion.uri = pathToUri(path);
    if (inclusion.place.file >= 0) result.inclusions.push_back(std::move(inclusion));
  }

  // The diagnostics in the order of the run; the same message of several
  // passes of a loop once, with the number of passes.
  std::map<std::pair<std::pair<int, int>, std::string>, std::pair<size_t, int>> passes;
  for (const RawDiagnostic& raw : diagnostics_) {
    Diagnostic d;
    d.place = place(raw.place, {}, false);
    d.severity = raw.severity;
    d.message = cp437ToUtf8(raw.message);
    d.fixup = raw.fixup;
    if (raw.place.inMacro && fileOf(raw.place.bodyFile) >= 0) {
      Place body;
      body.file = fileOf(raw.place.bodyFile);
      body.line = raw.place.bodyLine;
      d.related.push_back(RelatedInfo{body, "the macro's line, expanded: " + cp437ToUtf8(raw.expanded)});
    } else if (raw.place.inMacro && !raw.expanded.empty()) {
      d.related.push_back(RelatedInfo{d.place, "expanded: " + cp437ToUtf8(raw.expanded)});
    }
    if (raw.inLoop) {
      auto key = std::make_pair(std::make_pair(d.place.file, d.place.line), d.message);
      auto [it, inserted] = passes.emplace(key, std::make_pair(result.diagnostics.size(), 1));
      if (!inserted) {
        it->second.second += 1;
        continue;
      }
    }
    result.diagnostics.push_back(std::move(d));
  }
  for (const auto& [key, entry] : passes) {
    if (entry.second > 1) {
      result.diagnostics[entry.first].message += "\n(in " + std::to_string(entry.second) + " passes of the loop)";
    }
  }
}

}  // namespace lsp
