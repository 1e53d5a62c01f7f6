#include "lsp/assembly.h"


#include "assembler/core/assembler_state.h"
#include "assembler/driver/run.h"
#include "common/ascii_case.h"
#include "common/file_names.h"
#include "lsp/cp437.h"
#include "lsp/overlay_fs.h"
#include "lsp/recorder.h"
#include "lsp/uri.h"

namespace lsp {

namespace {

// Keeps the end of what the run prints (the console reads its prompts from
// there) and stops the run once it has printed too much.
class MessageTail : public common::TextOutput {
 public:
  static constexpr size_t KEEP = 512;

  [[nodiscard]] const std::string& tail() const { return tail_; }
  [[nodiscard]] bool overBudget() const { return written_ > MESSAGE_BUDGET; }

  void write(const char* s, size_t n) override {
    written_ += int64_t(n);
    if (overBudget()) throw karvelo::FatalStop{};
    tail_.append(s, n);
    if (tail_.size() > 2 * KEEP) tail_.erase(0, tail_.size() - KEEP);
  }
  using TextOutput::write;
  // Once over the budget, the flush at the end of the stopped run ends it.
  void flush() override {
    if (overBudget()) throw karvelo::FatalStop{};
  }

 private:
  std::string tail_;
  int64_t written_ = 0;
};

// Where the run is now: the current file and line, for the notes the
// console and the command runner leave.
struct Note {
  std::string name;  // the file as the assembly named it
  int line = 0;      // zero-based
  int severity = 4;
  std::string message;
};

Note noteHere(const karvelo::Assembler* a, int severity, std::string message) {
  Note n;
  if (a) {
    n.name = a->state.sourceName;
    n.line = int(a->state.lineNumber) - 1;
  }
  n.severity = severity;
  n.message = std::move(message);
  return n;
}

// The prompt the run has just printed: the text of the last line before
// ending, as ASK and QUERY print it.
std::string lastPrompt(const std::string& tail, std::string_view ending) {
  std::string_view t = tail;
  if (t.size() < ending.size() || t.substr(t.size() - ending.size()) != ending) return std::string();
  t.remove_suffix(ending.size());
  const size_t newline = t.rfind('\n');
  if (newline != std::string_view::npos) t.remove_prefix(newline + 1);
  return std::string(t);
}

// ASK and QUERY answered from the settings, never waiting: ASK gets N and
// QUERY 0 when no answer is set for the prompt.
class AnsweringConsole : public platform::Console {
 public:
  AnsweringConsole(const MessageTail& tail, const Settings& settings, std::vector<Note>& notes)
      : tail_(tail), settings_(settings), notes_(notes) {}
  void attach(const karvelo::Assembler* a) { assembler_ = a; }

  int readKey() override {
    const std::string prompt = lastPrompt(tail_.tail(), " (Y/N)?");
    auto it = settings_.answers.find(prompt);
    int key = 'N';
    if (it != settings_.answers.end()) {
      const std::string& answer = it->second;
      key = !answer.empty() && (common::foldAscii(answer[0]) == 'Y' || answer == "1" ||
                                common::equalsIgnoreCase(answer, "true"))
                ? 'Y'
                : 'N';
      notes_.push_back(noteHere(assembler_, 4, "ASK is answered " + std::string(1, char(key)) + " from the settings."));
    } else {
      notes_.push_back(noteHere(assembler_, 4,
                                "ASK is answered N: the settings give no answer to \"" + cp437ToUtf8(prompt) + "\"."));
    }
    return key;
  }

  std::optional<std::string> readLine() override {
    const std::string prompt = lastPrompt(tail_.tail(), " ?\n");
    auto it = settings_.answers.find(prompt);
    std::string answer = "0";
    if (it != settings_.answers.end()) {
      answer = it->second;
      notes_.push_back(noteHere(assembler_, 4, "QUERY is answered " + cp437ToUtf8(answer) + " from the settings."));
    } else {
      notes_.push_back(noteHere(assembler_, 4,
                                "QUERY is answered 0: the settings give no answer to \"" + cp437ToUtf8(prompt) + "\"."));
    }
    return answer + "\n";
  }

 private:
  const MessageTail& tail_;
  const Settings& settings_;
  std::vector<Note>& notes_;
  const karvelo::Assembler* assembler_ = nullptr;
};

// SYSTEM is never run; the line that asks for it gets a note.
class RefusingRunner : public platform::CommandRunner {
 public:
  explicit RefusingRunner(std::vector<Note>& notes) : notes_(notes) {}
  void attach(const karvelo::Assembler* a) { assembler_ = a; }
  void run(const std::string& commandLine) override {
    notes_.push_back(noteHere(assembler_, 4,
                              "SYSTEM is not run in the editor: " + cp437ToUtf8(commandLine)));
  }

 private:
  std::vector<Note>& notes_;
  const karvelo::Assembler* assembler_ = nullptr;
};

class NoSystemInfo : public platform::SystemInfo {
 public:
  int64_t freeMemory() override { return 0; }
};

}  // namespace

Analysis assembleMain(const AssemblyInput& input) {
  Analysis result;
  result.mainPath = input.mainPath;

  OverlayFileSystem overlay(input.disk, input.documents, input.directory, input.allowed);
  std::string mainName = input.mainPath;
  if (common::getExtension(mainName).empty()) {
    // The assembler gives a name without an extension ".ASM"; an open
    // document of that name is the one meant.
    for (const auto& [uri, document] : input.documents) {
      if (document->path == input.mainPath) {
        std::string named = mainName;
        common::setExtension(named, "ASM");
        overlay.alias(named, document);
      }
    }
  }

  std::vector<Note> notes;
  MessageTail tail;
  AnsweringConsole console(tail, input.settings, notes);
  RefusingRunner commands(notes);
  NoSystemInfo system;
  karvelo::Assembler a(tail, platform::Platform{overlay, console, commands, system});
  console.attach(&a);
  commands.attach(&a);
  overlay.onRefused = [&notes, &a](const std::string& sentence) {
    notes.push_back(noteHere(&a, 3, cp437ToUtf8(sentence)));
  };
  Recorder recorder;
  a.observer = &recorder;
  a.diagnostics = &recorder;
  a.io.memoryLimit = input.settings.memoryBudgetMiB << 20;
  a.io.lineLimit = input.settings.lineBudget;

  std::vector<std::string> args;
  if (input.settings.coreDump) args.push_back("-c");
  if (input.settings.swapAngleOperators) args.push_back("-bug");
  args.insert(args.end(), {mainName, "NUL", "NUL"});
  try {
    (void)karvelo::runCommandLine(a, args);
  } catch (const karvelo::FatalStop&) {
    // The flush after a stop over the message budget.
  }

  // The files read, the main file first.
  const std::string mainPath = overlay.pathOf(mainName);
  auto addFile = [&](const OpenedFile& f) {
    SourceFile file;
    file.path = f.path;
    file.uri = f.document ? f.document->uri : pathToUri(f.path);
    file.bytes = f.bytes;
    file.document = f.document;
    file.lines = LineIndex(*file.bytes);
    result.files.push_back(std::move(file));
  };
  auto main = overlay.opened().find(mainPath);
  if (main != overlay.opened().end()) addFile(main->second);
  for (const auto& [path, f] : overlay.opened()) {
    if (path != mainPath) addFile(f);
  }

  result.errorCount = a.state.errorCount;
  result.warningCount = a.state.warningCount;
  result.stopped = a.stopped;
  result.outputSize = a.state.highWater;
  result.execAddress = a.state.execAddress;
  if (a.state.freeTotal < karvelo::GLOBAL_FORWARD) result.freeTotal = a.state.freeTotal;

  recorder.finish(result, [&overlay](const std::string& name) { return overlay.pathOf(name); },
                  a.state.outputBuffer);

  auto placeOf = [&](const std::string& name, int line) {
    Place p;
    p.file = result.fileIndex(overlay.pathOf(name));
    p.line = line < 0 ? 0 : line;
    return p;
  };
  for (Note& n : notes) {
    Diagnostic d;
    d.place = placeOf(n.name, n.line);
    d.severity = n.severity;
    d.message = std::move(n.message);
    result.diagnostics.push_back(std::move(d));
  }
  if (a.io.lineLimit != 0 && a.linesHandled > a.io.lineLimit) {
    Diagnostic d;
    d.place = placeOf(a.state.sourceName, int(a.state.lineNumber) - 1);
    d.severity = 1;
    d.message = "The assembly stopped here after " + std::to_string(input.settings.lineBudget) +
                " lines, the line budget (karvelo.lineBudget): a loop or a macro that does not end?";
    result.diagnostics.push_back(std::move(d));
  }
  const size_t outOfMemory = tail.tail().rfind("*** Out of memory - ");
  if (a.stopped && outOfMemory != std::string::npos && !tail.overBudget()) {
    std::string what = tail.tail().substr(outOfMemory + 20);
    what = what.substr(0, what.find(" ***"));
    Diagnostic d;
    d.place = placeOf(a.state.sourceName, int(a.state.lineNumber) - 1);
    d.severity = 1;
    d.message = "The assembly stopped here: out of memory (" + cp437ToUtf8(what) + ") within the memory budget of " +
                std::to_string(input.settings.memoryBudgetMiB) + " MiB (karvelo.memoryBudget).";
    result.diagnostics.push_back(std::move(d));
  }
  if (tail.overBudget()) {
    Diagnostic d;
    d.place = placeOf(a.state.sourceName, int(a.state.lineNumber) - 1);
    d.severity = 1;
    d.message = "The assembly stopped here: it printed more than " + std::to_string(MESSAGE_BUDGET >> 20) +
                " MB of messages.";
    result.diagnostics.push_back(std::move(d));
  }
  return result;
}

}  // namespace lsp
