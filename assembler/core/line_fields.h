#pragma once
// The fields of a statement: the label runs from the first column to the
// first blank or tab, then the operation, then the operand with trailing
// blanks and tabs cut.

#include <bit>
#include <cstdint>
#include <string_view>

#include "common/byte_scan.h"

namespace karvelo {

// The fields as views into the line they were split from.
struct StatementView {
  std::string_view label;
  std::string_view operation;
  std::string_view operand;
};

// The fields of the n characters at p, found a run at a time.
[[nodiscard]] StatementView splitByRuns(const char* p, size_t n);

// Splits line into its fields. (Inline: every statement is split.)
[[nodiscard, gnu::always_inline]] inline StatementView splitLine(std::string_view line) {
  const char* p = line.data();
  const size_t n = line.size();
  if (n >= 64) return splitByRuns(p, n);
  // Most lines are short: the fields are found from the bits of the blanks
  // and the non-blanks. Adding one to the non-blanks clears the label's run
  // of them (which starts at bit 0 if there is a label), and adding one to
  // those left, with every bit below their first one set, clears the
  // operation's; bit n is set in every mask searched, so that each search
  // ends there at the latest. (Bit 63 is set as well, which the compiler
  // takes for proof that the searches find a bit.)
  const uint64_t end = uint64_t(1) << n | uint64_t(1) << 63;
  const uint64_t blanks = common::maskOf(p, n, ' ', '\t') | end;
  const uint64_t nonBlanks = ~blanks & ((uint64_t(1) << n) - 1);
  const uint64_t afterLabel = nonBlanks & (nonBlanks + 1);
  const uint64_t throughOperation = afterLabel | (afterLabel - 1);
  const uint64_t afterOperation = afterLabel & (throughOperation + 1);
  const size_t labelEnd = size_t(std::countr_zero(blanks));
  const size_t operationStart = size_t(std::countr_zero(afterLabel | end));
  const size_t operationEnd = size_t(std::countr_zero(~throughOperation | end));
  const size_t operandStart = size_t(std::countr_zero(afterOperation | end));
  const size_t lastNonBlank = size_t(63 - std::countl_zero(afterOperation << 1 | 1));
  const size_t operandEnd = lastNonBlank > operandStart ? lastNonBlank : operandStart;
  return StatementView{std::string_view(p, labelEnd), std::string_view(p + operationStart, operationEnd - operationStart),
                       std::string_view(p + operandStart, operandEnd - operandStart)};
}

// The operation of line alone, as splitLine finds it: cheaper where the
// other fields do not matter (a line of a false branch).
[[nodiscard]] std::string_view operationOf(std::string_view line);

// A directive row that is not looked up yet (-1 is no directive).
inline constexpr int UNKNOWN_ROW = -2;

}  // namespace karvelo
