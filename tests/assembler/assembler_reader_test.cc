// The source reader against the rules it implements, on texts long enough to
// cross several buffer fills: DOS text mode (carriage returns dropped, Ctrl-Z
// ends the file), a NUL byte ends a line, comments run from a semicolon
// outside quotes to the end of the line or to a DEL outside quotes, a line
// that starts with "*" is a comment, and a last line without a line feed is
// read like any other.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assembler/core/assembler_state.h"
#include "assembler/core/line_fields.h"
#include "assembler/source/source_reader.h"
#include "tests/support/fake_platform.h"

namespace {

std::string withoutComments(std::string line) {
  size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  bool inComment = false;
  bool inQuote = false;
  std::string kept;
  for (char c : line) {
    if (c == '"') {
      if (!inComment) kept += c;
      inQuote = !inQuote;
    } else if (inComment) {
      if (c == '\x7f' && !inQuote) inComment = false;
    } else if (c == ';' && !inQuote) {
      inComment = true;
    } else {
      kept += c;
    }
  }
  if (!kept.empty() && kept[0] == '*') kept.clear();
  return kept;
}

// The lines the assembler must see for the file contents data.
std::vector<std::string> expectedLines(const std::string& data) {
  std::string text;
  for (char c : data) {
    if (c == '\x1a') break;
    if (c != '\r') text += c;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    lines.push_back(withoutComments(text.substr(start, lf - start)));
    start = lf + 1;
  }
  if (start < text.size()) lines.push_back(withoutComments(text.substr(start)));
  lines.push_back(" EOF");
  return lines;
}

// The lines the reader gives for data, each checked to be counted as one.
std::vector<std::string> readLines(const std::string& data) {
  testing_support::FakePlatform fake;
  fake.files.files["t.asm"] = data;
  testing_support::StringOutput out;
  karvelo::Assembler a(out, fake.platform());
  std::vector<std::string> lines;
  if (!karvelo::openSource(a, "t.asm")) return lines;
  do {
    const uint16_t before = a.state.lineNumber;
    karvelo::readSourceLine(a);
    EXPECT_EQ(uint16_t(a.state.lineNumber - before), 1);
    lines.emplace_back(karvelo::currentLine(a.state));
  } while (karvelo::currentLine(a.state) != " EOF" && lines.size() < 100000);
  return lines;
}

TEST(SourceReader, LinesFollowTheRulesAcrossBufferFills) {
  const std::vector<std::string> pieces = {
      "LABEL", "\tLDA\t#1", " ", "\t", ";", "; a comment", "\"", "\"q;uote\"", "\x7f", std::string(1, '\0'),
      "*", "\r", "X = X+3", "'", "!local", std::string(40, 'A'), "\xe9\x9c", "  ", "\t\t", "\x08"};
  const std::vector<std::string> endings = {"\n", "\n", "\n", "\r\n", "\r\n", "\r\r\n", "\n\r"};
  uint32_t seed = 1992;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // (The last files have Unix line ends only and runs of empty lines, some
  // of them long comments.)
  const std::vector<std::string> emptyLines = {"", ";", "; a comment", "*", "* a \"quoted\" remark",
                                               "; " + std::string(100, 'c'), "*;"};
  for (int file = 0; file < 9; ++file) {
    const bool unixEnds = file >= 6;
    std::string data;
    while (data.size() < 200000) {
      if (unixEnds && next() % 2 == 0) {
        data += emptyLines[next() % emptyLines.size()];
        data += '\n';
        continue;
      }
      size_t count = next() % 6;
      for (size_t i = 0; i < count; ++i) data += pieces[next() % pieces.size()];
      if (next() % 500 == 0) data += std::string(70000, 'L');  // a line longer than a buffer fill
      data += unixEnds ? "\n" : endings[next() % endings.size()];
    }
    if (file % 3 == 1) data += "TAIL WITHOUT LINE END";
    if (file % 3 == 2) data.insert(150000 + file, "\x1a");
    SCOPED_TRACE("file " + std::to_string(file));
    std::vector<std::string> expected = expectedLines(data);
    std::vector<std::string> got = readLines(data);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "line " << i + 1;
  }
}

// The fields of a line, read the plain way: the label runs from the first
// column to the first blank or tab, then the operation, then the operand
// with trailing blanks and tabs cut.
karvelo::StatementView plainSplit(std::string_view line) {
  auto blank = [&](size_t i) { return line[i] == ' ' || line[i] == '\t'; };
  size_t i = 0;
  while (i < line.size() && !blank(i)) ++i;
  karvelo::StatementView view;
  view.label = line.substr(0, i);
  while (i < line.size() && blank(i)) ++i;
  size_t start = i;
  while (i < line.size() && !blank(i)) ++i;
  view.operation = line.substr(start, i - start);
  while (i < line.size() && blank(i)) ++i;
  size_t end = line.size();
  while (end > i && blank(end - 1)) --end;
  view.operand = line.substr(i, end - i);
  return view;
}

TEST(SplitLine, FieldsAreTheRunsOfNonBlanks) {
  const std::vector<std::string> pieces = {"L", "LDA", "#1", " ", "\t", "  ", "X+1", "\"a b\"", ";", ":"};
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    for (size_t count = next() % 40; count > 0; --count) line += pieces[next() % pieces.size()];
    // (Bytes after the line must not count.)
    const std::string text = line + " X";
    const std::string_view view(text.data(), line.size());
    const karvelo::StatementView got = karvelo::splitLine(view);
    const karvelo::StatementView want = plainSplit(view);
    SCOPED_TRACE(line);
    ASSERT_EQ(got.label.data(), want.label.data());
    ASSERT_EQ(got.label.size(), want.label.size());
    ASSERT_EQ(got.operation.data(), want.operation.data());
    ASSERT_EQ(got.operation.size(), want.operation.size());
    ASSERT_EQ(got.operand.data(), want.operand.data());
    ASSERT_EQ(got.operand.size(), want.operand.size());
    const std::string_view operation = karvelo::operationOf(view);
    ASSERT_EQ(operation.data(), want.operation.data());
    ASSERT_EQ(operation.size(), want.operation.size());
  }
}

}  // namespace
