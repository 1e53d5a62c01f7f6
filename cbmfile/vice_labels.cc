#include "cbmfile/vice_labels.h"

#include <algorithm>
#include <optional>
#include <set>

#include "common/ascii_case.h"
#include "common/format.h"

namespace cbmfile {

namespace {

// The names the monitor reads as its registers when a dot stands in front
// (.A, .PC and so on): they cannot be labels.
constexpr std::array<std::string_view, 6> REGISTER_NAMES{"A", "X", "Y", "PC", "SP", "FL"};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isPredefined(std::string_view name) {
  return std::any_of(karveloPredefinedLabels.begin(), karveloPredefinedLabels.end(),
                     [&](std::string_view p) { return common::equalsIgnoreCase(p, name); });
}

bool isRegister(std::string_view name) {
  return std::any_of(REGISTER_NAMES.begin(), REGISTER_NAMES.end(),
                     [&](std::string_view r) { return common::equalsIgnoreCase(r, name); });
}

bool isMonitorLabel(std::string_view name) {
  if (name.empty() || !isLetter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c); });
}

// name with every character the monitor does not take as an underscore, and
// an underscore in front of a leading digit.
std::string withUnderscores(std::string_view name) {
  std::string mapped;
  if (!name.empty() && isDigit(name.front())) mapped.push_back('_');
  for (char c : name) mapped.push_back(isLetter(c) || isDigit(c) ? c : '_');
  return mapped;
}

std::string folded(std::string name) {
  common::toUpperAscii(name);
  return name;
}

// Reads "equ", a tab and a decimal value (blanks in front, a minus sign).
std::optional<int32_t> equValue(std::string_view rest) {
  if (rest.size() < 4 || !common::equalsIgnoreCase(rest.substr(0, 3), "equ") || rest[3] != '\t') return std::nullopt;
  rest.remove_prefix(4);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : rest) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}

}  // namespace

std::variant<std::vector<SymbolLine>, SymbolFileError> readSymbolLines(const std::vector<std::string>& lines) {
  std::vector<SymbolLine> symbols;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) continue;
    size_t tab = line.find('\t');
    std::optional<int32_t> value;
    if (tab != std::string_view::npos && tab > 0) value = equValue(line.substr(tab + 1));
    if (!value) return SymbolFileError{i + 1, "not a line of a symbol file (NAME, a tab, equ, a tab, a number)"};
    symbols.push_back(SymbolLine{std::string(line.substr(0, tab)), *value});
  }
  return symbols;
}

ViceLabels makeViceLabels(const std::vector<SymbolLine>& symbols, const ViceOptions& options) {
  struct Label {
    uint16_t address;
    std::string name;
  };
  ViceLabels result;
  std::vector<Label> labels;
  std::vector<const SymbolLine*> toMap;
  std::set<std::string> taken;  // the names written, folded: the monitor reads them without regard to case
  for (const SymbolLine& symbol : symbols) {
    const char* name = symbol.name.c_str();
    if (isPredefined(symbol.name) && !options.keepPredefined) continue;
    if (symbol.value < 0 || symbol.value > 0xFFFF) {
      result.omitted.push_back(common::format("%s: its value %ld lies outside $0000-$FFFF", name, long(symbol.value)));
    } else if (isRegister(symbol.name)) {
      result.omitted.push_back(common::format("%s: the monitor reads .%s as a register", name, name));
    } else if (isMonitorLabel(symbol.name)) {
      labels.push_back(Label{uint16_t(symbol.value), symbol.name});
      taken.insert(folded(symbol.name));
    } else if (options.underscores) {
      toMap.push_back(&symbol);
    } else if (!symbol.name.empty() && isDigit(symbol.name.front())) {
      result.omitted.push_back(common::format("%s: the monitor takes no label that starts with a digit", name));
    } else {
      result.omitted.push_back(
          common::format("%s: the monitor takes labels of letters, digits and underscores only", name));
    }
  }
  // Names made with underscores give way to the names that needed none.
  for (const SymbolLine* symbol : toMap) {
    std::string mapped = withUnderscores(symbol->name);
    if (!taken.insert(folded(mapped)).second) {
      result.omitted.push_back(
          common::format("%s: written with underscores it would be %s, which is taken", symbol->name.c_str(),
                         mapped.c_str()));
      continue;
    }
    labels.push_back(Label{uint16_t(symbol->value), mapped});
  }
  std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) {
    return a.address != b.address ? a.address < b.address : a.name < b.name;
  });
  for (const Label& label : labels) result.text += common::format("al C:%04X .%s\n", unsigned(label.address), label.name.c_str());
  result.written = labels.size();
  return result;
}

}  // namespace cbmfile
