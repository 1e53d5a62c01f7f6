// The listing in the editor: each line's address and bytes as inlay hints,
// code lenses and in the hover, and the files INCLUDE and INCBIN lines read.

#include <algorithm>

#include "lsp/cp437.h"
#include "lsp/protocol.h"
#include "lsp/workspace.h"

namespace lsp {

namespace {

// The most bytes a hint spells out.
constexpr size_t SHOWN_BYTES = 8;

std::string hexByte(unsigned char b) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  return std::string{HEX[b >> 4], HEX[b & 15]};
}

std::string address(int32_t a) {
  std::string s = hexByte(uint8_t((a >> 8) & 0xFF)) + hexByte(uint8_t(a & 0xFF));
  return "$" + s;
}

}  // namespace

std::string Workspace::listingOf(const Listing& l) {
  if (l.fromMacro || l.fromLoop || l.passes > 1) {
    std::string text = address(l.address) + ": " + std::to_string(l.bytes) + (l.bytes == 1 ? " byte" : " bytes");
    if (l.fromMacro) text += " from the macro";
    if (l.fromLoop) text += " from the loop";
    if (l.passes > 1) text += " in " + std::to_string(l.passes) + " passes";
    return text;
  }
  std::string text = address(l.address) + ":";
  for (size_t i = 0; i < l.firstCount && i < SHOWN_BYTES; ++i) text += " " + hexByte(l.firstBytes[i]);
  if (size_t(l.bytes) > SHOWN_BYTES) text += " ... (" + std::to_string(l.bytes) + " bytes)";
  return text;
}

const Listing* Workspace::listingAt(const DocumentText& d, int line) const {
  for (const Analysis* analysis : analysesOf(d.uri)) {
    const int file = fileOf(*analysis, d.uri);
    auto it = std::lower_bound(analysis->listings.begin(), analysis->listings.end(), std::make_pair(file, line),
                               [](const Listing& l, const std::pair<int, int>& key) {
                                 return std::make_pair(l.place.file, l.place.line) < key;
                               });
    if (it != analysis->listings.end() && it->place.file == file && it->place.line == line) return &*it;
  }
  return nullptr;
}

std::string Workspace::listingText(const DocumentText& d, int line) const {
  const Listing* l = listingAt(d, line);
  return l ? "`" + listingOf(*l) + "`" : std::string();
}

std::vector<std::pair<int, std::string>> Workspace::listingLines(const DocumentText& d) const {
  std::vector<std::pair<int, std::string>> lines;
  const std::vector<const Analysis*> analyses = analysesOf(d.uri);
  if (analyses.empty()) return lines;
  const Analysis& analysis = *analyses.front();
  const int file = fileOf(analysis, d.uri);
  for (const Listing& l : analysis.listings) {
    if (l.place.file == file) lines.emplace_back(protocolLine(d.bytes, d.lines, l.place.line), listingOf(l));
  }
  return lines;
}

json Workspace::inlayHints(const json& params) {
  const auto d = document(params);
  const Range range = rangeFrom(member(params, "range"));
  json hints = json::array();
  const std::vector<const Analysis*> analyses = analysesOf(d->uri);
  if (analyses.empty()) return hints;
  const Analysis& analysis = *analyses.front();
  const int file = fileOf(analysis, d->uri);
  // The listing is sorted by line: the range's lines are found directly
  // (without lone CRs, the assembler's lines are the protocol's).
  const int first = d->lines.hasLoneCr() ? 0 : range.start.line;
  auto it = std::lower_bound(analysis.listings.begin(), analysis.listings.end(), std::make_pair(file, first),
                             [](const Listing& l, const std::pair<int, int>& key) {
                               return std::make_pair(l.place.file, l.place.line) < key;
                             });
  for (; it != analysis.listings.end() && it->place.file == file; ++it) {
    const int line = protocolLine(d->bytes, d->lines, it->place.line);
    if (line > range.end.line) break;
    if (line < range.start.line) continue;
    hints.push_back({{"position", toJson(Position{line, d->lines.lineLength(line)})},
                     {"label", "  " + listingOf(*it)},
                     {"paddingLeft", true}});
  }
  return hints;
}

std::optional<std::string> Workspace::includedFileAt(const DocumentText& d, Position p) const {
  for (const Analysis* analysis : analysesOf(d.uri)) {
    const int file = fileOf(*analysis, d.uri);
    for (const Inclusion& inclusion : analysis->inclusions) {
      if (inclusion.place.file != file || inclusion.place.line != p.line) continue;
      const Place& at = inclusion.place;
      if (at.endColumn <= at.column || (p.character >= at.column && p.character <= at.endColumn)) return inclusion.uri;
    }
  }
  return std::nullopt;
}

}  // namespace lsp
