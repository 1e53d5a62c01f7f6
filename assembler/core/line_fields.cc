#include "assembler/core/line_fields.h"

#include <array>

#include "common/byte_scan.h"

namespace karvelo {

namespace {

// (A table: a line of a false branch is read a character at a time.)
constexpr std::array<bool, 256> BLANKS = [] {
  std::array<bool, 256> blanks{};
  blanks[' '] = blanks['\t'] = true;
  return blanks;
}();
bool isBlank(char c) { return BLANKS[static_cast<unsigned char>(c)]; }

}  // namespace

StatementView splitByRuns(const char* p, size_t n) {
  StatementView view;
  size_t i = common::findFirstOf(p, n, ' ', '\t');
  view.label = std::string_view(p, i);
  while (i < n && isBlank(p[i])) ++i;
  size_t start = i;
  i += common::findFirstOf(p + i, n - i, ' ', '\t');
  view.operation = std::string_view(p + start, i - start);
  while (i < n && isBlank(p[i])) ++i;
  size_t end = n;
  while (end > i && isBlank(p[end - 1])) --end;
  view.operand = std::string_view(p + i, end - i);
  return view;
}

std::string_view operationOf(std::string_view line) {
  const char* p = line.data();
  const size_t n = line.size();
  size_t i = 0;
  while (i < n && !isBlank(p[i])) ++i;
  while (i < n && isBlank(p[i])) ++i;
  const size_t start = i;
  while (i < n && !isBlank(p[i])) ++i;
  return std::string_view(p + start, i - start);
}

}  // namespace karvelo
