#include "assembler/driver/source_reader.h"

#include <array>
#include <cstring>

#include "assembler/driver/diagnostics.h"
#include "assembler/driver/messages.h"
#include "assembler/symbols/forward_refs.h"
#include "assembler/symbols/symbol_table.h"
#include "common/byte_scan.h"

namespace karvelo {

namespace {

constexpr int DEL = 127;

// The characters that make a line more than a plain copy: comments, quotes,
// NUL and DEL.
constexpr std::array<bool, 256> buildNeedsWork() {
  std::array<bool, 256> table{};
  table[size_t(';')] = table[size_t('"')] = table[0] = table[DEL] = true;
  return table;
}
constexpr std::array<bool, 256> NEEDS_WORK = buildNeedsWork();

int64_t frameCharge(const IncludeFrame& frame) { return int64_t(sizeof(IncludeFrame) + frame.name.size()); }

// Removes comments from line in place. A double quote is kept outside
// comments and inverts the in-quote state everywhere; a semicolon outside
// quotes starts a comment, which a DEL outside quotes ends again.
void stripComments(std::string& line) {
  bool inComment = false;
  bool inQuote = false;
  size_t kept = 0;
  for (char c : line) {
    if (c == '"') {
      if (!inComment) line[kept++] = c;
      inQuote = !inQuote;
    } else if (inComment) {
      if (c == char(DEL) && !inQuote) inComment = false;
    } else if (c == ';' && !inQuote) {
      inComment = true;
    } else {
      line[kept++] = c;
    }
  }
  line.resize(kept);
}

}  // namespace

bool openSource(Assembler& a, const std::string& name) {
  std::unique_ptr<platform::InputFile> file = a.io.platform.files.openRead(name);
  if (!file) return false;
  a.state.sourceFile = std::make_unique<platform::DosTextReader>(std::move(file));
  return true;
}

int64_t sourcePosition(Assembler& a) { return a.state.sourceFile ? a.state.sourceFile->tell() : 0; }

void repositionSource(Assembler& a, int64_t position) {
  if (a.state.sourceFile) a.state.sourceFile->seek(position);
}

void readSourceLine(Assembler& a) {
  AssemblerState& s = a.state;
  s.lineNumber = uint16_t(s.lineNumber + 1);
  std::string& line = s.lineBuffer;
  platform::DosTextReader* file = s.sourceFile.get();
  std::string_view view;
  if (file && file->nextLineInBuffer(view)) {
    // Most lines hold no quote, NUL or DEL, and then a comment simply runs
    // from the first semicolon to the end of the line.
    size_t special = common::findAnyOf4(view.data(), view.size(), ';', '"', '\0', char(DEL));
    if (special == view.size() ||
        (view[special] == ';' && !std::memchr(view.data() + special, DEL, view.size() - special))) {
      if (special != 0 && view[0] == '*') special = 0;
      line.clear();
      line.append(view.data(), special);
      return;
    }
    line.assign(view);
  } else if (!file || !file->getLine(line)) {
    // A last line without a line end is not assembled.
    line = " EOF";
    return;
  }
  // Most lines hold none of the characters that need more work.
  size_t special = 0;
  while (special < line.size() && !NEEDS_WORK[static_cast<unsigned char>(line[special])]) ++special;
  if (special < line.size()) {
    // The line is a zero-terminated text: a NUL byte ends it.
    size_t nul = line.find('\0', special);
    if (nul != std::string::npos) line.resize(nul);
    special = line.find_first_of(";\"", special);
  }
  if (special < line.size()) {
    if (line.find(char(DEL), special) == std::string::npos) {
      // Without a DEL a comment runs to the end of the line: the line ends
      // at the first semicolon outside double quotes.
      bool inQuote = false;
      for (; special != std::string::npos; special = line.find_first_of(";\"", special + 1)) {
        if (line[special] == '"') {
          inQuote = !inQuote;
        } else if (!inQuote) {
          line.resize(special);
          break;
        }
      }
    } else {
      stripComments(line);
    }
  }
  if (!line.empty() && line[0] == '*') line.clear();
}

void enterInclude(Assembler& a, std::string& /*label*/, std::string& operand) {
  AssemblerState& s = a.state;
  if (s.verbose) say(a, "Opening include file %s\n", operand.c_str());
  int64_t position = sourcePosition(a);
  s.sourceFile.reset();

  auto frame = std::make_unique<IncludeFrame>();
  frame->name = s.sourceName;
  chargeMemory(a, frameCharge(*frame), "INCLUDE stack");
  frame->position = position;
  frame->savedLineNumber = s.lineNumber;
  frame->savedMacroDepth = s.macroDepth;
  frame->savedLocals = std::move(s.localSymbols);
  frame->next = std::move(s.includeStack);
  s.includeStack = std::move(frame);

  s.localSymbols = createSymbols(a, "Local labels for INCLUDE");
  s.sourceName = operand;
  s.macroDepth = 0;
  s.lineNumber = 0;
  if (!openSource(a, s.sourceName)) {
    reportError(a, FILE_NOT_FOUND);
    say(a, "*** %s\n", s.sourceName.c_str());
    leaveSource(a);
  }
}

void leaveSource(Assembler& a) {
  AssemblerState& s = a.state;
  s.sourceFile.reset();
  if (!s.includeStack) {
    s.running = 0;
    return;
  }
  if (s.verbose) say(a, "Closing include file %s\n", s.sourceName.c_str());
  resolveForwardRefs(a, *s.localSymbols);
  destroySymbols(a, s.localSymbols);

  std::unique_ptr<IncludeFrame> frame = std::move(s.includeStack);
  releaseMemory(a, frameCharge(*frame));
  s.localSymbols = std::move(frame->savedLocals);
  s.sourceName = std::move(frame->name);
  s.lineNumber = frame->savedLineNumber;
  s.macroDepth = frame->savedMacroDepth;
  s.includeStack = std::move(frame->next);

  if (!openSource(a, s.sourceName) || !s.sourceFile->seek(frame->position)) {
    say(a, "*** Cannot reopen file %s ***\n", s.sourceName.c_str());
    fatalStop(a);
  }
}

void closeAllSources(Assembler& a) {
  AssemblerState& s = a.state;
  s.sourceFile.reset();
  while (s.includeStack) {
    std::unique_ptr<IncludeFrame> frame = std::move(s.includeStack);
    releaseMemory(a, frameCharge(*frame));
    destroySymbols(a, frame->savedLocals);
    s.includeStack = std::move(frame->next);
  }
}

void fixIncludeLocals(Assembler& a) {
  AssemblerState& s = a.state;
  for (IncludeFrame* frame = s.includeStack.get(); frame; frame = frame->next.get()) {
    if (!frame->savedLocals) continue;
    std::swap(frame->savedLocals, s.localSymbols);
    resolveForwardRefs(a, *s.localSymbols);
    std::swap(frame->savedLocals, s.localSymbols);
  }
}

}  // namespace karvelo
