#include "assembler/directives/console.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/directives/items.h"
#include "assembler/directives/repetition.h"
#include "assembler/expr/evaluator.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/fixup/labels.h"
#include "assembler/macros/macro_table.h"
#include "assembler/output/output_buffer.h"
#include "assembler/source/source_reader.h"
#include "assembler/symbols/symbol_table.h"
#include "common/ascii_case.h"

namespace karvelo {

namespace {

// A QUERY answer is read into a console line of 80 bytes: 79 characters and
// the terminator.
constexpr size_t QUERY_LINE_LIMIT = 79;

// DUMP addresses must lie inside the image: start from $0200, end up to and
// including $10000 (the end is exclusive).
constexpr int32_t DUMP_LOWEST_START = IMAGE_BASE;
constexpr int32_t DUMP_HIGHEST_END = 0x10000;

// INCBIN never fills the last address: the inserted bytes end at $FFFE.
constexpr int64_t INCBIN_ADDRESS_LIMIT = 0xFFFF;

// The text of a quoted item or name: what follows the opening quote, without
// a final quote when there is one.
[[nodiscard]] std::string_view quotedText(std::string_view text) {
  text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// Resolves one saved local table while it is the current one, then puts the
// current table back.
void resolveSavedScope(Assembler& a, Owned<SymbolTable>& saved) {
  if (!saved) return;
  std::swap(saved, a.state.localSymbols);
  resolveForwardRefs(a, *a.state.localSymbols);
  std::swap(saved, a.state.localSymbols);
}

// Evaluates one DUMP address; nothing (after error 44) for a forward result.
[[nodiscard]] std::optional<int32_t> dumpAddress(Assembler& a, std::string_view item) {
  int32_t value = evaluateExpression(a, item);
  if (isForward(value)) {
    reportError(a, FORWARD_IN_DUMP);
    return std::nullopt;
  }
  return value;
}

}  // namespace

void takeFileName(std::string& destination, std::string_view operand) {
  if (!operand.empty() && operand.front() == '"') {
    destination = std::string(quotedText(operand));
  } else {
    destination = std::string(operand);
  }
}

void fixLoopLocals(Assembler& a) {
  for (LoopFrame* frame = a.state.loopStack.get(); frame; frame = frame->next.get()) {
    resolveSavedScope(a, frame->savedLocals);
  }
}

void fixMacroLocals(Assembler& a) {
  if (!a.state.macroTable) return;
  for (MacroCall* call = a.state.macroTable->callStack.get(); call; call = call->next.get()) {
    resolveSavedScope(a, call->savedLocals);
  }
}

// ASK prompt: a yes/no question; the label becomes 1 for Y and 0 for N. Keys
// other than Y and N (in either case) are ignored, and so is an extended key
// (0 followed by its code). When the input ends before an answer, the answer
// is N: waiting on would never end.
void askDirective(Assembler& a, std::string_view label, std::string_view operand) {
  say(a, "%.*s (Y/N)?", int(operand.size()), operand.data());
  a.io.out.flush();
  platform::Console& console = a.io.platform.console;
  int answer = 'N';
  for (;;) {
    int key = console.readKey();
    if (key < 0) break;
    if (key == 0) {
      if (console.readKey() < 0) break;
      continue;
    }
    key = common::foldAscii(char(key));
    if (key == 'Y' || key == 'N') {
      answer = key;
      break;
    }
  }
  say(a, "%c\n", answer);
  defineLabel(a, label, answer == 'Y' ? 1 : 0, DefinitionKind::Equate);
}

// QUERY prompt: the label gets the value of an expression typed by the user.
// The line keeps its line feed, which the evaluator skips like a blank; the
// end of input gives an empty line.
void queryDirective(Assembler& a, std::string_view label, std::string_view operand) {
  say(a, "%.*s ?\n", int(operand.size()), operand.data());
  a.io.out.flush();
  std::string line = a.io.platform.console.readLine().value_or(std::string());
  if (line.size() > QUERY_LINE_LIMIT) line.resize(QUERY_LINE_LIMIT);
  size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  int32_t value = evaluateExpression(a, line);
  if (isForward(value)) reportError(a, FORWARD_FROM_USER);
  defineLabel(a, label, value, DefinitionKind::Equate);
}

// SYSTEM command: runs the operand through the command interpreter and waits
// for it. Its status does not matter to the assembly.
void systemDirective(Assembler& a, std::string_view, std::string_view operand) {
  say(a, "DOS> %.*s\n", int(operand.size()), operand.data());
  a.io.out.flush();
  a.io.platform.commands.run(std::string(operand));
}

// PRINT items: quoted texts and values on one line. A value that is not known
// yet prints as (FORWARD) without an error.
void printDirective(Assembler& a, std::string_view, std::string_view operand) {
  for (std::string_view item : cutQuotedItems(operand)) {
    if (!item.empty() && item.front() == '"') {
      say(a, "%s", std::string(quotedText(item)).c_str());
      continue;
    }
    int32_t value = evaluateExpression(a, item);
    if (isForward(value)) {
      say(a, "(FORWARD)");
    } else {
      say(a, "%ld", long(value));
    }
  }
  say(a, "\n");
}

// The user's own text is in the line the block shows.
void errorDirective(Assembler& a, std::string_view, std::string_view) { reportError(a, USER_ERROR); }

void warningDirective(Assembler& a, std::string_view, std::string_view) { reportWarning(a, USER_WARNING); }

// Directives of other assemblers' listings: accepted with a warning.
void listingDirective(Assembler& a, std::string_view, std::string_view) { reportWarning(a, LISTINGS_NOT_SUPPORTED); }

// DUMP name,start,end: writes the image bytes of the addresses start to
// end - 1 to a file. Local forward references are settled first, in every
// local scope in progress, so that the file holds their final bytes; global
// ones are left for the end of the assembly.
void dumpDirective(Assembler& a, std::string_view, std::string_view operand) {
  std::string name;
  int32_t start = -1;
  int32_t end = -1;
  size_t count = 0;
  for (std::string_view item : cutAtCommas(operand, true)) {
    if (count == 0) name = item;
    if (count == 1 || count == 2) {
      std::optional<int32_t> value = dumpAddress(a, item);
      if (!value) return;
      (count == 1 ? start : end) = *value;
    }
    if (count++ > 2) reportError(a, BAD_DUMP_PARAMETERS);
  }

  resolveForwardRefs(a, *a.state.localSymbols);
  fixLoopLocals(a);
  fixMacroLocals(a);
  fixIncludeLocals(a);

  if (!name.empty() && end > start && start >= DUMP_LOWEST_START && end <= DUMP_HIGHEST_END) {
    writeStretch(a, name, start, end);
  } else {
    reportError(a, BAD_DUMP_PARAMETERS);
  }
}

// INCBIN name: inserts the bytes of a binary file at the current location.
void incbinDirective(Assembler& a, std::string_view, std::string_view operand) {
  AssemblerState& s = a.state;
  const std::string name(operand);
  if (a.observer) {
    const int column = columnIn(currentLine(s), operand);
    a.observer->fileOpened(InclusionKind::Binary, operand, s.sourceName, s.lineNumber, column,
                           column < 0 ? -1 : column + int(operand.size()));
  }
  std::vector<platform::FoundFile> found = a.io.platform.files.findFiles(name);
  if (found.empty() || found.front().size <= 0) {
    reportFailure(a, CANNOT_READ_BINARY, name);
    return;
  }
  // Room up to $FFFE; at or above $FFFF there is none, and the location
  // counter stays where it is rather than moving backwards.
  int64_t room = INCBIN_ADDRESS_LIMIT - int64_t(s.locationCounter);
  int64_t count = std::min(found.front().size, room);
  if (count <= 0) return;
  readBinary(a, name, int32_t(count));
  s.locationCounter = int32_t(uint32_t(s.locationCounter) + uint32_t(count));
}

void outputDirective(Assembler& a, std::string_view, std::string_view operand) {
  takeFileName(a.state.objectName, operand);
}

void symbolDirective(Assembler& a, std::string_view, std::string_view operand) {
  takeFileName(a.state.symbolName, operand);
}

}  // namespace karvelo
