#include "assembler/core/line_fields.h"

#include "common/byte_scan.h"

namespace karvelo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

StatementView splitLine(std::string_view line) {
  const char* p = line.data();
  const size_t n = line.size();
  StatementView view;
  size_t i = common::findAnyOf4(p, n, ' ', '\t', ' ', '\t');
  view.label = std::string_view(p, i);
  while (i < n && isBlank(p[i])) ++i;
  size_t start = i;
  i += common::findAnyOf4(p + i, n - i, ' ', '\t', ' ', '\t');
  view.operation = std::string_view(p + start, i - start);
  while (i < n && isBlank(p[i])) ++i;
  size_t end = n;
  while (end > i && isBlank(p[end - 1])) --end;
  view.operand = std::string_view(p + i, end - i);
  return view;
}

}  // namespace karvelo
