#include "assembler/core/diagnostics.h"

#include <cstdarg>
#include <string>

#include "common/format.h"

namespace karvelo {

namespace {

// A block of kind at the current line.
Diagnostic atCurrentLine(const Assembler& a, DiagnosticKind kind, const char* message) {
  const AssemblerState& s = a.state;
  Diagnostic d;
  d.kind = kind;
  d.message = message;
  d.line = s.lineNumber;
  d.location = uint16_t(uint32_t(s.locationCounter) & 0xFFFF);
  d.text = currentLine(s);
  return d;
}

const char* errorText(ErrorId id) {
  return size_t(id) < errorMessages.size() ? errorMessages[size_t(id)].text : "";
}

}  // namespace

void printDiagnostic(common::TextOutput& out, const Diagnostic& d) {
  const std::string_view& text = d.text;
  const std::string_view& file = d.fileName;
  if (d.kind == DiagnosticKind::Failure) {
    const bool namesFile = size_t(d.failure) < failureMessages.size() && failureMessages[size_t(d.failure)].namesFile;
    if (namesFile) {
      out.write(common::format("*** %.*s %.*s ***\n", int(d.message.size()), d.message.data(), int(text.size()),
                                text.data()));
    } else {
      out.write(common::format("*** %.*s ***\n", int(d.message.size()), d.message.data()));
    }
    return;
  }
  const char* mark = d.kind == DiagnosticKind::Warning ? "+++" : "***";
  // (A block at a reference has no blank after its message.)
  out.write(common::format("\n%s %.*s\n%s %.*s%s\n%s In line %u of file %.*s at location %u\n", mark, int(text.size()),
                            text.data(), mark, int(d.message.size()), d.message.data(), d.atReference ? "" : " ",
                            mark, unsigned(d.line), int(file.size()), file.data(), unsigned(d.location)));
  if (d.hasDetail) out.write(common::format("*** %.*s\n", int(d.detail.size()), d.detail.data()));
}

void report(Assembler& a, Diagnostic& d) {
  AssemblerState& s = a.state;
  d.fileName = s.sourceName;
  d.inMacro = s.macroDepth != 0;
  d.inLoop = s.loopStack != nullptr;
  d.inFixup = a.fixingUp;
  d.finalFixup = a.finalFixup;
  if (d.kind == DiagnosticKind::Warning) {
    s.warningCount += 1;
  } else {
    s.errorCount += 1;
  }
  a.diagnostics->report(d);
}

void say(Assembler& a, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = common::formatV(fmt, args);
  va_end(args);
  a.io.out.write(text);
}

void reportError(Assembler& a, ErrorId id) {
  Diagnostic d = atCurrentLine(a, DiagnosticKind::Error, errorText(id));
  d.error = id;
  report(a, d);
}

void reportError(Assembler& a, ErrorId id, const char* detailFormat, ...) {
  va_list args;
  va_start(args, detailFormat);
  const std::string detail = common::formatV(detailFormat, args);
  va_end(args);
  Diagnostic d = atCurrentLine(a, DiagnosticKind::Error, errorText(id));
  d.error = id;
  d.hasDetail = true;
  d.detail = detail;
  report(a, d);
}

void reportWarning(Assembler& a, WarningId id) {
  const char* message = size_t(id) < warningMessages.size() ? warningMessages[size_t(id)].text : "";
  Diagnostic d = atCurrentLine(a, DiagnosticKind::Warning, message);
  d.warning = id;
  report(a, d);
}

void reportFailure(Assembler& a, FailureId id, std::string_view fileName) {
  const char* message = size_t(id) < failureMessages.size() ? failureMessages[size_t(id)].text : "";
  Diagnostic d = atCurrentLine(a, DiagnosticKind::Failure, message);
  d.failure = id;
  d.text = fileName;
  report(a, d);
}

void reportUnresolved(Assembler& a, std::string_view text, uint16_t line, uint16_t location) {
  Diagnostic d;
  d.error = LABEL_NOT_FOUND;
  d.message = errorText(LABEL_NOT_FOUND);
  d.text = text;
  d.line = line;
  d.location = location;
  d.atReference = true;
  report(a, d);
}

void outOfMemory(Assembler& a, const char* what) {
  say(a, "*** Out of memory - %s ***\n", what);
  say(a, "*** Program aborted ***\n");
  fatalStop(a);
}

void fatalStop(Assembler& a) {
  a.stopped = true;
  throw FatalStop{};
}

}  // namespace karvelo
