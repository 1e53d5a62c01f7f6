#include "assembler/core/diagnostics.h"

#include <cstdarg>

#include "assembler/core/messages.h"
#include "common/format.h"

namespace karvelo {

namespace {

void printBlock(Assembler& a, const char* mark, const char* message) {
  const AssemblerState& s = a.state;
  const std::string_view line = currentLine(s);
  say(a, "\n%s %.*s\n%s %s \n%s In line %u of file %s at location %u\n", mark, int(line.size()), line.data(), mark,
      message, mark, unsigned(s.lineNumber), s.sourceName.c_str(), unsigned(uint32_t(s.locationCounter) & 0xFFFF));
}

}  // namespace

void say(Assembler& a, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = common::formatV(fmt, args);
  va_end(args);
  a.io.out.write(text.data(), std::streamsize(text.size()));
}

void reportError(Assembler& a, int16_t index) {
  const char* message = (index >= 0 && size_t(index) < errorMessages.size()) ? errorMessages[size_t(index)].text : "";
  printBlock(a, "***", message);
  a.state.errorCount += 1;
}

void reportWarning(Assembler& a, int16_t index) {
  const char* message =
      (index >= 0 && size_t(index) < warningMessages.size()) ? warningMessages[size_t(index)].text : "";
  printBlock(a, "+++", message);
  a.state.warningCount += 1;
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
