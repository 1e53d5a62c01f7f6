#pragma once
// A message that counts, as data: what a diagnostic sink receives. The
// command line's sink prints each one as a block; a program that drives an
// assembly (a language server, say) may put a sink of its own in its place.

#include <cstdint>
#include <string_view>

#include "assembler/core/messages.h"
#include "common/text_output.h"

namespace karvelo {

enum class DiagnosticKind : uint8_t {
  Error,    // an error block ("***")
  Warning,  // a warning block ("+++")
  Failure,  // a file that cannot be read or written: one line, counted as an error
};

struct Diagnostic {
  DiagnosticKind kind = DiagnosticKind::Error;
  // The message's id; only the one of its kind is meaningful.
  ErrorId error = SYSTEM_ERROR;
  WarningId warning = SYSTEM_BUG;
  FailureId failure = CANNOT_READ_SOURCE;
  std::string_view message;  // the text of the message's row
  // Where: the current source file, the number of the line last read from
  // it and the low 16 bits of the location counter; for a block at a
  // reference, the line and location where the reference was recorded.
  std::string_view fileName;
  uint16_t line = 0;
  uint16_t location = 0;
  // The block's first line: the current line as the assembler took it
  // (comment removed, macro arguments substituted), or the operand text of
  // a reference; for a failure, the name of its file (empty when its row
  // names none).
  std::string_view text;
  // The line printed after the block, without its "*** " and its line end.
  bool hasDetail = false;
  std::string_view detail;
  bool inMacro = false;     // the current line came from a macro expansion
  bool inLoop = false;      // the current line lies inside a DO block
  bool inFixup = false;     // raised while forward references were fixed up
  bool finalFixup = false;  // ... in the fix-up at the end of the assembly
  // The block shows a forward reference whose label was never defined, as
  // recorded when its operand was assembled, rather than the current line.
  bool atReference = false;
};

class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  // Takes one diagnostic; its views are valid only during the call.
  virtual void report(const Diagnostic& diagnostic) = 0;
};

// Writes a diagnostic as the command line shows it.
void printDiagnostic(common::TextOutput& out, const Diagnostic& diagnostic);

// The sink of a run unless another is set: prints to the run's output.
class PrintingSink final : public DiagnosticSink {
 public:
  explicit PrintingSink(common::TextOutput& out) : out_(out) {}
  void report(const Diagnostic& diagnostic) override { printDiagnostic(out_, diagnostic); }

 private:
  common::TextOutput& out_;
};

}  // namespace karvelo
