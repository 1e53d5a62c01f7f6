// The requests answered from the language's own words and the assemblies'
// figures: hover over a mnemonic or a directive, completion of them, and
// the code lens of a main file.

#include <algorithm>
#include <set>

#include "assembler/core/assembler_state.h"
#include "assembler/core/line_fields.h"
#include "assembler/driver/directive_table.h"
#include "assembler/encode/opcode_table.h"
#include "common/ascii_case.h"
#include "lsp/cp437.h"
#include "lsp/language_info.h"
#include "lsp/protocol.h"
#include "lsp/workspace.h"

namespace lsp {

namespace {

// A word of a line and where it stands.
struct Word {
  std::string_view text;
  int begin = 0;
  int end = 0;
};

// The operation field of a line (the engine's own splitting) when the
// column lies in it.
std::optional<Word> operationAt(std::string_view line, int column) {
  if (line.empty() || line[0] == ';' || line[0] == '*') return std::nullopt;
  const size_t semicolon = line.find(';');
  const karvelo::StatementView fields = karvelo::splitLine(line.substr(0, semicolon));
  if (fields.operation.empty()) return std::nullopt;
  const int begin = int(fields.operation.data() - line.data());
  const int end = begin + int(fields.operation.size());
  if (column < begin || column > end) return std::nullopt;
  return Word{fields.operation, begin, end};
}

// The opcode table's rows of a mnemonic.
std::vector<const karvelo::OpcodeEntry*> instructionRows(std::string_view mnemonic) {
  std::vector<const karvelo::OpcodeEntry*> rows;
  if (mnemonic.size() != 3) return rows;
  for (const karvelo::OpcodeEntry& row : karvelo::opcodeTable) {
    if (common::equalsIgnoreCase(std::string_view(row.name).substr(0, 3), mnemonic)) rows.push_back(&row);
  }
  return rows;
}

std::string hex(int value, int digits) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string s(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[size_t(i)] = HEX[value & 15];
  return s;
}

// The table of a mnemonic's addressing modes.
std::string instructionText(const std::vector<const karvelo::OpcodeEntry*>& rows) {
  std::string mnemonic(std::string_view(rows.front()->name).substr(0, 3));
  std::string text = "**" + mnemonic + "**\n\n| mode | operand | opcode | bytes | cycles |\n|---|---|---|---|---|\n";
  for (const karvelo::OpcodeEntry* row : rows) {
    const std::string_view suffix = std::string_view(row->name).substr(3);
    const ModeName mode = modeName(suffix, row->operandSize);
    const int bytes = 1 + (row->operandSize == 3 ? 1 : row->operandSize);
    std::string cycles = "?";
    if (std::optional<CycleRow> c = findCycles(row->name)) {
      cycles = std::to_string(c->cycles);
      if (c->extra == 1) cycles += " (+1 across a page)";
      if (c->extra == 2) cycles += " (+1 taken, +1 across a page)";
    }
    text += "| " + std::string(mode.name) + " | `" + mnemonic + (mode.form[0] ? " " : "") + mode.form + "` | $" +
            hex(row->opcode, 2) + " | " + std::to_string(bytes) + " | " + cycles + " |\n";
  }
  return text;
}

std::string directiveText(const DirectiveGroup& group, std::string_view name) {
  std::string text = "**" + std::string(name) + "**: " + group.summary;
  std::vector<std::string> others;
  for (const std::string& n : groupNames(group)) {
    if (!common::equalsIgnoreCase(n, name)) others.push_back(n);
  }
  if (!others.empty()) {
    text += "\n\nAlso written ";
    for (size_t i = 0; i < others.size(); ++i) text += (i ? ", " : "") + others[i];
    text += ".";
  }
  return text;
}

}  // namespace

std::shared_ptr<const DocumentText> Workspace::document(const json& params) const {
  const std::string uri = documentUri(params);
  std::shared_ptr<const DocumentText> d = drafts_.get(uri);
  if (!d) throw RequestError(INVALID_PARAMS, "the document is not open: " + uri);
  return d;
}

json Workspace::hover(const json& params) {
  const auto d = document(params);
  const Position p = positionFrom(member(params, "position"));
  const std::string_view line = d->lines.line(p.line);
  std::optional<Word> word = operationAt(line, p.character);
  if (!word) return labelHover(*d, p);
  std::string text;
  if (const DirectiveGroup* group = findDirectiveGroup(word->text)) {
    text = directiveText(*group, word->text);
  } else if (auto rows = instructionRows(word->text); !rows.empty()) {
    text = instructionText(rows);
  } else {
    return labelHover(*d, p);
  }
  const std::string listing = listingText(*d, p.line);
  if (!listing.empty()) text += "\n\n---\n\n" + listing;
  return json{{"contents", {{"kind", "markdown"}, {"value", cp437ToUtf8(text)}}},
              {"range", toJson(Range{{p.line, word->begin}, {p.line, word->end}})}};
}

json Workspace::completion(const json& params) {
  const auto d = document(params);
  const Position p = positionFrom(member(params, "position"));
  json items = json::array();
  std::set<std::string> seen;
  auto add = [&](const std::string& label, int kind, const std::string& detail) {
    if (!seen.insert(label).second) return;
    items.push_back({{"label", cp437ToUtf8(label)}, {"kind", kind}, {"detail", cp437ToUtf8(detail)}});
  };
  // Labels visible at the cursor first, then the language's words.
  for (const auto& [name, detail] : visibleLabels(*d, p)) add(name, 6, detail);
  for (const auto& [name, detail] : macroNames(*d)) add(name, 3, detail);
  for (const karvelo::OpcodeEntry& row : karvelo::opcodeTable) {
    const std::string mnemonic(std::string_view(row.name).substr(0, 3));
    if (!seen.count(mnemonic)) add(mnemonic, 14, "instruction");
  }
  for (const karvelo::DirectiveEntry& row : karvelo::directiveTable) {
    const DirectiveGroup* group = findDirectiveGroup(row.name);
    add(row.name, 14, group ? group->summary : "directive");
  }
  // Positions in the list keep the order: the client sorts by sortText.
  for (size_t i = 0; i < items.size(); ++i) items[i]["sortText"] = hex(int(i), 5);
  return json{{"isIncomplete", false}, {"items", std::move(items)}};
}

json Workspace::codeLenses(const json& params) {
  const auto d = document(params);
  json lenses = json::array();
  for (const auto& [main, analysis] : analyses_) {
    if (analysis.files.empty() || analysis.files[0].uri != d->uri) continue;
    std::string title = std::to_string(analysis.outputSize) + " bytes, exec $" + hex(analysis.execAddress & 0xFFFF, 4) +
                        " (" + std::to_string(analysis.execAddress) + "), ";
    if (analysis.freeTotal) {
      title += "free " + std::to_string(*analysis.freeTotal) + " (FREE)";
    } else {
      title += std::to_string(karvelo::IMAGE_SIZE - analysis.outputSize) + " bytes free";
    }
    if (analysis.errorCount > 0) title += ", " + std::to_string(analysis.errorCount) + " errors";
    if (analysis.warningCount > 0) title += ", " + std::to_string(analysis.warningCount) + " warnings";
    lenses.push_back({{"range", toJson(Range{{0, 0}, {0, 0}})}, {"command", {{"title", title}, {"command", ""}}}});
  }
  for (const auto& [line, text] : listingLines(*d)) {
    lenses.push_back(
        {{"range", toJson(Range{{line, 0}, {line, 0}})}, {"command", {{"title", cp437ToUtf8(text)}, {"command", ""}}}});
  }
  return lenses;
}

}  // namespace lsp
