#include "assembler/source/source_reader.h"

#include <cstring>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/symbols/symbol_table.h"
#include "common/byte_scan.h"

namespace karvelo {

namespace {

constexpr char DEL = 127;

int64_t frameCharge(const IncludeFrame& frame) { return int64_t(sizeof(IncludeFrame) + frame.name.size()); }

// Closes the current source file. A line read from it stays the current
// line: it moves out of the reader's buffer first (the one thing that ends
// a line's view of that buffer before the next line is read).
void closeFile(AssemblerState& s) {
  if (s.lineInSource) ownLine(s).assign(s.sourceLine);
  s.sourceFile.reset();
}

// Makes text, a line of the source file, the current line as the assembler
// sees it. The line is a zero-terminated text: a NUL byte ends it. A double
// quote is kept outside comments and inverts the in-quote state everywhere;
// a semicolon outside quotes starts a comment, which a DEL outside quotes
// ends again. A line whose first character is then "*" is all comment.
void takeLine(AssemblerState& s, std::string_view text) {
  // Most lines hold no quote, NUL or DEL, and their comment (if any) holds no
  // DEL: they are the text up to their first semicolon, as it stands.
  size_t special = common::findAnyOf4(text.data(), text.size(), ';', '"', '\0', DEL);
  if (special < text.size() && text[special] == ';' &&
      common::findAnyOf2(text.data() + special, text.size() - special, DEL, DEL) == text.size() - special) {
    text = text.substr(0, special);
    special = text.size();
  }
  if (special == text.size()) {
    s.sourceLine = !text.empty() && text[0] == '*' ? text.substr(0, 0) : text;
    s.lineInSource = true;
    return;
  }
  std::string& line = ownLine(s);
  line.clear();
  bool inComment = false;
  bool inQuote = false;
  for (const char c : text) {
    if (c == '\0') break;
    if (c == '"') {
      if (!inComment) line += c;
      inQuote = !inQuote;
    } else if (inComment) {
      if (c == DEL && !inQuote) inComment = false;
    } else if (c == ';' && !inQuote) {
      inComment = true;
    } else {
      line += c;
    }
  }
  if (!line.empty() && line[0] == '*') line.clear();
}

}  // namespace

bool openSource(Assembler& a, const std::string& name) {
  std::unique_ptr<platform::InputFile> file = a.io.platform.files.openRead(name);
  if (!file) return false;
  closeFile(a.state);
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
  std::string_view text;
  if (!s.sourceFile || !s.sourceFile->nextLine(text)) {
    ownLine(s) = " EOF";
    return;
  }
  takeLine(s, text);
}

void enterInclude(Assembler& a, std::string_view /*label*/, std::string_view operand) {
  AssemblerState& s = a.state;
  // (The operand views the current line, which closing the file moves.)
  if (a.observer) {
    const int column = columnIn(currentLine(s), operand);
    a.observer->fileOpened(InclusionKind::Include, operand, s.sourceName, s.lineNumber, column,
                           column < 0 ? -1 : column + int(operand.size()));
  }
  std::string name(operand);
  if (s.verbose) say(a, "Opening include file %s\n", name.c_str());
  int64_t position = sourcePosition(a);
  closeFile(s);

  Owned<IncludeFrame> frame = makeFrame<IncludeFrame>();
  frame->name = s.sourceName;
  chargeMemory(a, frameCharge(*frame), "INCLUDE stack");
  frame->position = position;
  frame->savedLineNumber = s.lineNumber;
  frame->savedMacroDepth = s.macroDepth;
  frame->savedLocals = std::move(s.localSymbols);
  frame->next = std::move(s.includeStack);
  s.includeStack = std::move(frame);

  s.localSymbols = createSymbols(a, "Local labels for INCLUDE");
  s.sourceName = std::move(name);
  s.macroDepth = 0;
  s.lineNumber = 0;
  if (!openSource(a, s.sourceName)) {
    reportError(a, FILE_NOT_FOUND, "%s", s.sourceName.c_str());
    leaveSource(a);
  }
}

void leaveSource(Assembler& a) {
  AssemblerState& s = a.state;
  closeFile(s);
  if (!s.includeStack) {
    s.running = 0;
    return;
  }
  if (s.verbose) say(a, "Closing include file %s\n", s.sourceName.c_str());
  resolveForwardRefs(a, *s.localSymbols);
  destroySymbols(a, s.localSymbols);

  Owned<IncludeFrame> frame = std::move(s.includeStack);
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

void closeSource(Assembler& a) {
  closeFile(a.state);
}

void closeAllSources(Assembler& a) {
  AssemblerState& s = a.state;
  closeFile(s);
  while (s.includeStack) {
    Owned<IncludeFrame> frame = std::move(s.includeStack);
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
