// One fuzz input of karvelo as a whole assembly run, for the fuzz target and
// for replaying inputs elsewhere (a comparison of two builds).
//
// The input is cut into sections at the byte 0x1E (the ASCII record
// separator); missing sections are empty, and the last section takes the
// rest of the input, separators and all:
//   1. the source, assembled as prog.asm
//   2. an include file, found as macros.inc, include.asm and inc.asm
//   3. a binary file, found as data.bin and incbin.bin
//   4. the keys ASK reads
//   5. the lines QUERY reads
//   6. option letters: c (-c), v (-v), b (-bug), u (the object and symbol
//      files cannot be created)
// The run goes through the program's own command-line entry with the file
// system, console and command runner replaced by in-memory fakes: no real
// file is written and no command is run. The source's own endless loops
// (a DO loop with a huge count, a macro that calls itself) are bounded by
// the run's memory and line limits, and a source that only makes the
// assembler print (the same errors over and over, each block repeating a
// long line) by a budget for its messages: past it the run ends the way a
// fatal stop ends it.

#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/driver/run.h"
#include "tests/support/fake_platform.h"

namespace fuzz_harness {

constexpr char SECTION_MARK = '\x1e';
constexpr size_t SECTION_COUNT = 6;

constexpr int64_t OUTPUT_BUDGET = int64_t(8) << 20;

// Takes the run's messages, counting them, and keeps them only when asked:
// printing them would only cost time. Past the budget it throws the
// program's own FatalStop, which the stream passes on (its exception mask
// has badbit) and runAssembly catches.
class BudgetOutput : public common::TextOutput {
 public:
  explicit BudgetOutput(std::string* kept) : kept_(kept) {}

  void write(const char* s, size_t n) override {
    written_ += int64_t(n);
    if (written_ > OUTPUT_BUDGET) throw karvelo::FatalStop{};
    if (kept_) kept_->append(s, n);
  }
  using TextOutput::write;
  // Once over the budget, the flush at the end of the stopped run ends it.
  void flush() override {
    if (written_ > OUTPUT_BUDGET) throw karvelo::FatalStop{};
  }

 private:
  std::string* kept_;
  int64_t written_ = 0;
};

// SYSTEM lines are neither run nor kept.
class IgnoreCommands : public platform::CommandRunner {
 public:
  void run(const std::string&) override {}
};

inline std::vector<std::string> splitSections(std::string_view data) {
  std::vector<std::string> sections;
  while (sections.size() + 1 < SECTION_COUNT) {
    size_t mark = data.find(SECTION_MARK);
    if (mark == std::string_view::npos) break;
    sections.emplace_back(data.substr(0, mark));
    data.remove_prefix(mark + 1);
  }
  sections.emplace_back(data);
  sections.resize(SECTION_COUNT);
  return sections;
}

// What one run left: its messages (when kept), its exit status and every
// file of the in-memory file system afterwards.
struct RunOutcome {
  std::string out;
  int status = -1;
  std::map<std::string, std::string> files;
};

// Runs one input; with keepOutput its messages and files are kept in the
// outcome.
inline RunOutcome runInput(std::string_view data, bool keepOutput) {
  std::vector<std::string> section = splitSections(data);

  testing_support::FakePlatform fake;
  fake.files.files["prog.asm"] = section[0];
  for (const char* name : {"macros.inc", "include.asm", "inc.asm"}) fake.files.files[name] = section[1];
  for (const char* name : {"data.bin", "incbin.bin"}) fake.files.files[name] = section[2];
  fake.console.keys = section[3];
  fake.console.input = section[4];

  std::vector<std::string> args;
  const std::string& options = section[5];
  if (options.find('c') != std::string::npos) args.push_back("-c");
  if (options.find('v') != std::string::npos) args.push_back("-v");
  if (options.find('b') != std::string::npos) args.push_back("-bug");
  if (options.find('u') != std::string::npos) {
    for (const char* name : {"prog.OBJ", "prog.200", "prog.SYM"}) fake.files.unwritable.insert(name);
  }
  args.insert(args.end(), {"prog", "prog", "prog"});

  RunOutcome outcome;
  IgnoreCommands commands;
  BudgetOutput out(keepOutput ? &outcome.out : nullptr);
  karvelo::Assembler a(out, platform::Platform{fake.files, fake.console, commands, fake.system});
  a.io.memoryLimit = int64_t(64) << 20;
  a.io.lineLimit = 5000;
  try {
    outcome.status = karvelo::runCommandLine(a, args);
  } catch (const karvelo::FatalStop&) {
    // The flush after a stop over the budget.
  }
  if (keepOutput) outcome.files = fake.files.files;
  return outcome;
}

}  // namespace fuzz_harness
