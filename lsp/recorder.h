#pragma once
// What one assembly tells the server as it runs: the engine's observer
// (labels, macros, bytes, included files) and its diagnostic sink. Events
// are kept as they come, naming files as the run names them; once the run
// is over, finish() places them in the files the assembly read, finding a
// name in its line where the engine could not say where it stands (a macro
// expansion's line, a copy).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assembler/core/assembler_state.h"
#include "lsp/analysis.h"

namespace lsp {

class Recorder final : public karvelo::AssemblyObserver, public karvelo::DiagnosticSink {
 public:
  void labelDefined(const karvelo::LabelDefinition& d) override;
  void labelUsed(const karvelo::LabelUse& use) override;
  void macroDefined(std::string_view name, std::string_view fileName, uint16_t line) override;
  void macroCalled(std::string_view name, std::string_view fileName, uint16_t line, int column) override;
  void macroEnded() override;
  void macroLine(size_t index, std::string_view text) override;
  void loopStarted(std::string_view fileName, uint16_t line) override;
  void loopEnded() override;
  void bytesEmitted(const karvelo::Emission& e) override;
  void fileOpened(karvelo::InclusionKind kind, std::string_view name, std::string_view fileName, uint16_t line,
                  int column, int endColumn) override;
  uint32_t forwardReference(std::string_view fileName, uint16_t line, bool inMacro) override;
  void resolvingReference(uint32_t reference) override { resolving_ = reference; }

  void report(const karvelo::Diagnostic& d) override;

  // Places everything in result, whose files are set: pathOf gives the
  // absolute path a name of the run stands for, image is the run's output.
  void finish(Analysis& result, const std::function<std::string(const std::string&)>& pathOf,
              const karvelo::ImageBytes& image) const;

 private:
  // Where an event happened, as the run knew it: a file of names_, a
  // zero-based line, the columns the engine gave (or -1), and inside a
  // macro expansion the body line of the innermost line running.
  struct RawPlace {
    int file = -1;
    int line = 0;
    int column = -1;
    int endColumn = -1;
    bool inMacro = false;
    int bodyFile = -1;
    int bodyLine = 0;
  };
  struct RawName {
    SymbolKey key;
    std::string written;
    RawPlace place;
    bool definition = false;
    SymbolKind kind = SymbolKind::LABEL;
    int32_t value = 0;
  };
  struct RawDiagnostic {
    int severity = 1;
    std::string message;
    RawPlace place;
    std::string expanded;  // the expansion's line, for a line of a macro
    bool inLoop = false;
    bool fixup = false;
  };
  struct MacroFrame {
    int file = -1;  // the definition's MACRO line, or -1 when not known
    int line = 0;
    int bodyIndex = -1;  // the line running, -1 before the first
  };
  struct LoopFrame {
    bool counted = false;  // false inside a macro expansion
    int file = -1;
    int line = 0;
    int64_t bytesBefore = 0;
    int32_t address = -1;
    int32_t fillIndex = -1;
  };
  struct RawListing {
    int32_t address = 0;
    int32_t bytes = 0;
    int32_t fillIndex = 0;
    int32_t passes = 0;
    bool fromMacro = false;
    bool fromLoop = false;
  };

  int fileNumber(std::string_view name);
  // The place of the current line of fileName.
  RawPlace here(std::string_view fileName, uint16_t line, bool inMacro);
  RawListing& listingAt(int file, int line);
  // The listing of a line that emitted bytes the first time, and the
  // listings.
  std::vector<RawListing> listings_;

  std::vector<std::string> names_;
  std::string lastName_;
  int lastFile_ = -1;
  std::deque<RawName> symbols_;  // (a deque grows without copying)
  std::map<std::string, std::pair<int, int>> macroDefinitions_;  // upper-cased name -> file, line
  std::vector<MacroFrame> calls_;
  std::vector<LoopFrame> loops_;
  int64_t bytes_ = 0;
  std::vector<std::vector<int32_t>> listingSlots_;  // by file and line: index + 1
  std::vector<std::pair<RawPlace, std::string>> inclusions_;
  RawPlace lastInclude_;
  bool haveInclude_ = false;
  std::vector<RawPlace> references_;
  uint32_t resolving_ = 0;
  std::vector<RawDiagnostic> diagnostics_;
};

}  // namespace lsp
