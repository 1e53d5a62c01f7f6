#include "assembler/core/line_fields.h"

#include <bit>
#include <cstdint>

#include "common/byte_scan.h"

namespace karvelo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

StatementView splitLine(std::string_view line) {
  const char* p = line.data();
  const size_t n = line.size();
  StatementView view;
  if (n < 64) {
    // Most lines are short: the fields are the runs of non-blanks, found
    // from the bits of the blanks, where the runs start and where they end
    // (bit n is set in each, so that every search ends there at the latest).
    const uint64_t end = uint64_t(1) << n;
    const uint64_t blanks = common::maskOf(p, n, ' ', '\t') | end;
    const uint64_t nonBlanks = ~blanks & (end - 1);
    const uint64_t runStarts = nonBlanks & ~(nonBlanks << 1) & ~uint64_t(1);
    const uint64_t runEnds = blanks & (nonBlanks << 1);
    // The label is the run at the start, if any; the operation the next run,
    // which ends at the first run end after the label's; the operand starts
    // at the run after that and ends with the last non-blank.
    const size_t labelEnd = size_t(std::countr_zero(blanks));
    const size_t operationStart = size_t(std::countr_zero(runStarts | end));
    const size_t operationEnd = size_t(std::countr_zero((runEnds & ~(uint64_t(1) << labelEnd)) | end));
    const size_t operandStart = size_t(std::countr_zero((runStarts & (runStarts - 1)) | end));
    const size_t lastNonBlank = size_t(64 - std::countl_zero(nonBlanks));
    const size_t operandEnd = lastNonBlank > operandStart ? lastNonBlank : operandStart;
    view.label = std::string_view(p, labelEnd);
    view.operation = std::string_view(p + operationStart, operationEnd - operationStart);
    view.operand = std::string_view(p + operandStart, operandEnd - operandStart);
    return view;
  }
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
