// For every golden case of karvelo and every example, the server's
// assembly holds the messages karvelo itself prints, in the same order, on
// the lines they belong to: a block names its line (a macro's: the call; a
// loop's: the body line, where the passes' repeats are given once), a
// label not found at the end is on the line that used it, in its file, and
// a missing include file is on its INCLUDE line.

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "common/ascii_case.h"
#include "lsp/assembly.h"
#include "lsp/cp437.h"
#include "platform/posix/posix_platform.h"
#include "tests/lsp/fake_client.h"
#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;

namespace {

// A message of karvelo's output: the line its block names (0 for none),
// the file it names and the message as the server words it (the message,
// the reference's text for a label not found, the detail line).
struct Message {
  int line = 0;
  std::string file;
  std::string text;
};

std::string cut(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

std::vector<Message> karveloMessages(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  static const std::regex WHERE(R"(^(\*\*\*|\+\+\+) In line (\d+) of file (.*) at location \d+$)");
  static const std::regex FAILURE(R"(^\*\*\* (.*) \*\*\*$)");
  std::vector<Message> messages;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (i >= 2 && std::regex_match(lines[i], m, WHERE)) {
      Message message;
      message.line = std::stoi(m[2]);
      message.file = m[3];
      const std::string& row = lines[i - 1];
      const bool atReference = row.empty() || row.back() != ' ';
      message.text = cut(row.substr(4));
      if (atReference) message.text += "\n" + lines[i - 2].substr(4);
      if (i + 1 < lines.size() && lines[i + 1].rfind("*** ", 0) == 0 && !std::regex_match(lines[i + 1], FAILURE)) {
        message.text += "\n" + lines[i + 1].substr(4);
      }
      messages.push_back(message);
    } else if (std::regex_match(lines[i], m, FAILURE) && lines[i].find("Out of memory") == std::string::npos &&
               lines[i] != "*** Program aborted ***" && (i == 0 || !std::regex_match(lines[i - 1], WHERE))) {
      Message message;
      message.text = m[1];
      messages.push_back(message);
    }
  }
  return messages;
}

struct Case {
  std::string name;
  fs::path folder;  // the files
  std::vector<std::string> args;
  std::string stdout_;
};

std::vector<Case> cases() {
  std::vector<Case> list;
  const fs::path golden = fs::path(SOURCE_DIR) / "tests" / "golden" / "karvelo";
  for (const auto& entry : fs::directory_iterator(golden)) {
    if (!fs::exists(entry.path() / "in")) continue;
    Case c;
    c.name = entry.path().filename().string();
    c.folder = entry.path() / "in";
    std::string args = testing_support::readFileBytes(entry.path() / "args");
    for (size_t at = 0; at < args.size();) {
      size_t end = args.find_first_of(" \n", at);
      if (end == std::string::npos) end = args.size();
      if (end > at) c.args.push_back(args.substr(at, end - at));
      at = end + 1;
    }
    c.stdout_ = testing_support::readFileBytes(entry.path() / "expected" / "stdout");
    list.push_back(c);
  }
  // The examples assemble without a message.
  for (const char* example : {"basic.asm", "border.asm", "macros.asm", "interactive.asm"}) {
    Case c;
    c.name = std::string("example ") + example;
    c.folder = fs::path(SOURCE_DIR) / "examples";
    c.args = {example};
    list.push_back(c);
  }
  return list;
}

// The cases whose messages differ in the editor by design: ASK and QUERY
// are answered without waiting, SYSTEM is not run, nothing is written.
const std::set<std::string> DIFFERENT{
    "console_files",         // QUERY, DUMP and OUTPUT files
    "console_stdin",         // ASK and QUERY read from the keyboard
    "console_system_order",  // SYSTEM
    "output_cannot_write",   // the object file is not written, so it cannot fail
    "example interactive.asm",  // ASK and QUERY
};

TEST(GoldenDiagnostics, TheServerHoldsKarvelosMessagesInOrderOnTheirLines) {
  platform::posix::PosixFileSystem disk;
  int compared = 0;
  for (const Case& c : cases()) {
    if (DIFFERENT.count(c.name)) continue;
    SCOPED_TRACE(c.name);
    lsp::Settings settings;
    std::string source;
    for (const std::string& arg : c.args) {
      if (arg == "-c") {
        settings.coreDump = true;
      } else if (arg == "-bug") {
        settings.swapAngleOperators = true;
      } else if (source.empty()) {
        source = arg;
      }
    }
    if (source.empty()) continue;
    const std::string folder = fs::canonical(c.folder).string();
    lsp::DocumentSet documents;
    lsp::AssemblyInput input{folder + "/" + source, folder, {folder}, documents, settings, disk};
    const lsp::Analysis analysis = lsp::assembleMain(input);

    // The server's, as karvelo would list them: a message of several loop
    // passes stands for each of its passes.
    struct Given {
      int line;
      std::string file;
      std::string text;
      int passes;
      bool fixup;
    };
    std::vector<Given> given;
    static const std::regex PASSES(R"(\n\(in (\d+) passes of the loop\)$)");
    for (const lsp::Diagnostic& d : analysis.diagnostics) {
      if (d.severity > 2) continue;
      ASSERT_GE(d.place.file, 0) << d.message;
      Given g{d.place.line + 1, fs::path(analysis.files[size_t(d.place.file)].path).filename().string(), d.message, 1, d.fixup};
      if (d.fixup) {
        // On a line that used a label.
        EXPECT_TRUE(std::any_of(analysis.uses.begin(), analysis.uses.end(), [&](const lsp::Use& u) {
          return u.place.file == d.place.file && u.place.line == d.place.line;
        })) << d.message << " on line " << d.place.line + 1;
      }
      std::smatch m;
      if (std::regex_search(g.text, m, PASSES)) {
        g.passes = std::stoi(m[1]);
        g.text = g.text.substr(0, size_t(m.position(0)));
      }
      given.push_back(g);
    }
    const std::vector<Message> expected = karveloMessages(c.stdout_);
    size_t next = 0;
    std::vector<int> left(given.size());
    for (size_t i = 0; i < given.size(); ++i) left[i] = given[i].passes;
    for (const Message& m : expected) {
      SCOPED_TRACE(m.text);
      // A further pass of a message given already, or the next message.
      size_t at = given.size();
      for (size_t i = 0; i < next; ++i) {
        if (left[i] > 0 && given[i].text == m.text && given[i].line == m.line) at = i;
      }
      if (at == given.size()) {
        ASSERT_LT(next, given.size()) << "the server has no more messages";
        at = next++;
      }
      const std::string text = lsp::utf8ToCp437(given[at].text).bytes;
      EXPECT_EQ(m.text, text);
      // (A block of the fix-up names the line where the reference's scope
      // ended, unless it names the reference's.)
      const bool fixup = given[at].fixup && m.text.rfind("Label not found", 0) != 0;
      if (m.line != 0 && !fixup) {
        EXPECT_EQ(m.line, given[at].line);
      }
      // A block of the fix-up names the file where the scope ended; the
      // server the file of the reference.
      if (m.line != 0 && !given[at].fixup) {
        EXPECT_TRUE(common::equalsIgnoreCase(fs::path(m.file).filename().string(), given[at].file))
            << m.file << " / " << given[at].file;
      }
      left[at] -= 1;
    }
    EXPECT_EQ(given.size(), next) << "the server has more messages";
    for (size_t i = 0; i < next; ++i) EXPECT_EQ(0, left[i]) << given[i].text;
    ++compared;
  }
  EXPECT_GE(compared, 20);
}

}  // namespace
