#include "assembler/directives/items.h"

namespace karvelo {

std::vector<std::string_view> cutQuotedItems(std::string_view operand) {
  std::vector<std::string_view> items;
  if (operand.empty()) return items;
  items.reserve(16);
  size_t i = 0;
  for (;;) {
    while (i < operand.size() && operand[i] == ' ') ++i;
    size_t start = i;
    bool inQuotes = false;
    while (i < operand.size() && (inQuotes || operand[i] != ',')) {
      if (operand[i] == '"') inQuotes = !inQuotes;
      ++i;
    }
    items.emplace_back(operand.substr(start, i - start));
    if (i >= operand.size()) break;
    ++i;  // past the comma
  }
  return items;
}

std::vector<std::string_view> cutAtCommas(std::string_view operand, bool skipBlanks) {
  std::vector<std::string_view> items;
  if (operand.empty()) return items;
  items.reserve(16);
  size_t i = 0;
  for (;;) {
    if (skipBlanks) {
      while (i < operand.size() && operand[i] == ' ') ++i;
    }
    size_t comma = operand.find(',', i);
    size_t end = comma == std::string_view::npos ? operand.size() : comma;
    items.emplace_back(operand.substr(i, end - i));
    if (comma == std::string_view::npos) break;
    i = comma + 1;
  }
  return items;
}

}  // namespace karvelo
