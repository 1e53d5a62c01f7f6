#include "assembler/source/source_reader.h"

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/symbols/symbol_table.h"
#include "common/byte_scan.h"

namespace karvelo {

namespace {

constexpr char DEL = 127;

int64_t frameCharge(const IncludeFrame& frame) { return int64_t(sizeof(IncludeFrame) + frame.name.size()); }

// The most memory the readers suspended with held text take in all; past it
// an including file is read again from the file.
constexpr size_t KEPT_TEXT_LIMIT = size_t(1) << 22;

// Closes the current source file. A line read from it stays the current
// line: it moves out of the reader's buffer first (the one thing that ends
// a line's view of that buffer before the next line is read).
void closeFile(AssemblerState& s) {
  if (s.lineInSource) ownLine(s).assign(s.sourceLine);
  s.sourceFile.reset();
}

// Whether a line whose comments are gone is all comment: its first
// character is "*".
bool allComment(std::string_view kept) { return !kept.empty() && kept[0] == '*'; }

// Makes text, a line of the source file, the current line as the assembler
// sees it. The line is a zero-terminated text: a NUL byte ends it. A double
// quote is kept outside comments and inverts the in-quote state everywhere;
// a semicolon outside quotes starts a comment, which a DEL outside quotes
// ends again. A line whose first character is then "*" is all comment.
void takeLine(AssemblerState& s, std::string_view text) {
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
  if (allComment(line)) line.clear();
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

void holdSource(Assembler& a, int64_t position) {
  if (a.state.sourceFile) a.state.sourceFile->hold(position);
}

void replaySource(Assembler& a, int64_t position) {
  if (a.state.sourceFile) a.state.sourceFile->seek(position);
}

void releaseSource(Assembler& a) {
  if (a.state.sourceFile) a.state.sourceFile->release();
}

std::string_view readSourceLine(Assembler& a, bool passEmpty) {
  AssemblerState& s = a.state;
  s.lineNumber = uint16_t(s.lineNumber + 1);
  platform::DosTextReader* const file = s.sourceFile.get();
  // Most lines end within the reader's window and hold no quote or NUL
  // before their comment (a DEL there is a character like any other), and
  // no DEL in it: takeLine makes them the text up to their first semicolon
  // or line feed as it stands, which is found so in one look (and in a
  // second one for the end of a comment). The first look finds NUL and the
  // line feed as one, with the bytes 2 and 8, which share their bits and
  // are left to takeLine as a NUL is. With passEmpty, those that come to
  // nothing are passed over here.
  while (file) {
    const std::string_view text = file->window();
    // (A line that is all comment is common enough to be seen at once.)
    const size_t cut = !text.empty() && text[0] == ';'
                           ? 0
                           : common::findFirstOf<'\n'>(text.data(), text.size(), '\0', ';', '"');
    size_t feed = cut;
    if (cut < text.size() && text[cut] == ';') {
      feed = cut + common::findFirstOf(text.data() + cut, text.size() - cut, '\n', DEL);
    }
    if (feed == text.size() || text[feed] != '\n') break;
    file->take(feed + 1);
    const size_t length = cut == feed ? platform::DosTextReader::lineLength(text.data(), feed) : cut;
    const std::string_view kept(text.data(), allComment(std::string_view(text.data(), length)) ? 0 : length);
    if (!passEmpty || !kept.empty()) {
      s.lineInSource = true;
      return s.sourceLine = kept;
    }
    s.lineNumber = uint16_t(s.lineNumber + 1);
  }
  std::string_view text;
  if (!file || !file->nextLine(text)) return ownLine(s) = " EOF";
  takeLine(s, text);
  return s.lineBuffer;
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
  Owned<IncludeFrame> frame = makeFrame<IncludeFrame>();
  frame->keptText = s.includeStack ? s.includeStack->keptText : 0;
  if (s.sourceFile && s.sourceFile->holding() && frame->keptText + s.sourceFile->footprint() <= KEPT_TEXT_LIMIT) {
    frame->keptText += s.sourceFile->footprint();
    frame->reader = std::move(s.sourceFile);
    frame->reader->suspend();
  }
  closeFile(s);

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

  bool reopened;
  if (frame->reader) {
    // The text read ahead is still there; the file goes on after it.
    std::unique_ptr<platform::InputFile> file = a.io.platform.files.openRead(s.sourceName);
    reopened = file && frame->reader->resume(std::move(file));
    s.sourceFile = std::move(frame->reader);
    if (!s.loopStack) s.sourceFile->release();
  } else {
    reopened = openSource(a, s.sourceName) && s.sourceFile->seek(frame->position);
  }
  if (!reopened) {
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
