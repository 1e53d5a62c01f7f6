#include "assembler/macros/expansion.h"

#include <charconv>

#include <limits>
#include <span>
#include <string>
#include <utility>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/expr/evaluator.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/macros/macro_table.h"
#include "assembler/symbols/symbol_table.h"
#include "common/byte_scan.h"

namespace karvelo {

namespace {

constexpr size_t MAX_ARGUMENTS = 10;

// (Most characters lie above the blank, which settles them at once.)
bool isBlank(char c) { return uint8_t(c) <= ' ' && (c == ' ' || c == '\t'); }

// The part of text[first, last) without blanks and tabs at either end, as
// the first index and the length.
std::pair<size_t, size_t> trimBlanks(std::string_view text, size_t first, size_t last) {
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return {first, last - first};
}

// What the records of one call cost against the run's memory limit.
int64_t argumentsCharge(const MacroArguments& arguments) {
  return int64_t(sizeof(MacroArguments) + arguments.operandText.size());
}
constexpr int64_t CALL_CHARGE = int64_t(sizeof(MacroCall));

// Spare records are kept up to this many calls' worth.
constexpr size_t MAX_SPARES = 32;

// Empties the records of a finished call, which endMacroCall has already
// unlinked. The operand text keeps its room unless that grew large, and a
// local table keeps its room, as it shrinks when it had grown large. (Values
// and places count only as far as count and textKnown say; callMacro sets
// every field of a call's record.)
void resetRecords(MacroCall& call) {
  if (MacroArguments* arguments = call.spareArguments.get()) {
    arguments->count = 0;
    arguments->operandText.clear();
    if (arguments->operandText.capacity() > 256) arguments->operandText = std::string();
    arguments->textKnown = 0;
  }
  if (SymbolTable* table = call.savedLocals.get()) {
    if (!table->empty() || !table->pendingRefs.empty()) table->clear();
    table->charged = 0;
  }
}

// The steps both kinds of reference begin with: without a call in progress
// "Not inside a macro", for 0 the argument count, for a negative number
// "Negative parameter number". Returns the text when one of them settles the
// reference; otherwise arguments is the innermost call's record (null when
// the reference gives no text). The settling steps are rare and kept out of
// the loop that substitutes a line.
[[gnu::noinline]] const std::string* settleRarely(Assembler& a, int16_t n, MacroArguments* record) {
  if (!record) {
    reportError(a, NOT_INSIDE_MACRO);
  } else if (n == 0) {
    a.state.macroArgText = std::to_string(record->count);
    return &a.state.macroArgText;
  } else {
    reportError(a, NEGATIVE_PARAMETER);
  }
  return nullptr;
}
[[gnu::always_inline]] inline const std::string* settleReference(Assembler& a, int16_t n,
                                                                  MacroArguments*& arguments) {
  arguments = a.state.macroTable->argumentStack.get();
  if (arguments && n > 0) return nullptr;
  const std::string* settled = settleRarely(a, n, arguments);
  arguments = nullptr;
  return settled;
}

// Where the text of argument n (1 to arguments.count) lies in the operand
// (out of line: callMacro notes the places itself unless brackets cut).
[[gnu::noinline]] void locateArgument(MacroArguments& arguments, int16_t n) {
  const std::string& operand = arguments.operandText;
  size_t i = 0;
  // Skip n - 1 commas outside square brackets.
  int depth = 0;
  for (int16_t commas = 0; i < operand.size() && commas < n - 1; ++i) {
    char c = operand[i];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == ',' && depth == 0) {
      ++commas;
    }
  }
  while (i < operand.size() && isBlank(operand[i])) ++i;
  depth = 0;
  if (i < operand.size() && operand[i] == '[') {
    ++i;
    while (i < operand.size() && isBlank(operand[i])) ++i;
    depth = 1;
  }
  // Up to a comma outside brackets. Trailing blanks are dropped, and so is a
  // bracket that closes the argument when only blanks follow it.
  const size_t start = i;
  size_t kept = start;
  for (; i < operand.size(); ++i) {
    char c = operand[i];
    if (c == ',' && depth == 0) break;
    bool significant = !isBlank(c);
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
      if (depth == 0) significant = false;
    }
    if (significant) kept = i + 1;
  }
  size_t k = size_t(n - 1);
  arguments.textStart[k] = uint32_t(start);
  arguments.textLength[k] = uint32_t(kept - start);
  arguments.textKnown = uint16_t(arguments.textKnown | (1u << k));
}

// The text of @n as argumentText gives it, as a view (into the call's
// operand or into macroArgText); false when there is none.
bool argumentView(Assembler& a, int16_t n, std::string_view& text) {
  MacroArguments* arguments = nullptr;
  if (const std::string* settled = settleReference(a, n, arguments); settled || !arguments) {
    if (settled) text = *settled;
    return settled != nullptr;
  }
  if (n > arguments->count) return false;
  size_t k = size_t(n - 1);
  if (!((arguments->textKnown >> k) & 1u)) locateArgument(*arguments, n);
  // (locateArgument found the text inside the operand.)
  text = std::string_view(arguments->operandText.data() + arguments->textStart[k], arguments->textLength[k]);
  return true;
}

// The decimal value of @@n as argumentValue gives it, as a view (into digits
// or into macroArgText); false when there is none.
bool valueView(Assembler& a, int16_t n, char (&digits)[16], std::string_view& text) {
  MacroArguments* arguments = nullptr;
  if (const std::string* settled = settleReference(a, n, arguments); settled || !arguments) {
    if (settled) text = *settled;
    return settled != nullptr;
  }
  if (n > arguments->count) {
    reportError(a, NOT_ENOUGH_PARAMETERS, "%d needed when only %d available", int(n), int(arguments->count));
    return false;
  }
  int32_t value = arguments->values[size_t(n - 1)];
  if (isForward(value)) {
    reportError(a, FORWARD_IN_VALUE_PARAMETER);
    value = 0;
  }
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  text = std::string_view(digits, size_t(written.ptr - digits));
  return true;
}

// Appends the text of the reference @n (state 1) or @@n (state 2), if it has
// one, to a line being substituted. A call that passes its argument on
// several times over makes every nested call's line longer by that factor,
// so the line is held to what is left of the run's memory as it grows,
// before the call that would store it is charged.
void appendReference(Assembler& a, std::string& line, int state, int16_t n) {
  std::string_view inserted;
  char digits[16];
  if (!(state == 1 ? argumentView(a, n, inserted) : valueView(a, n, digits, inserted))) return;
  if (int64_t(line.size() + inserted.size()) > a.io.memoryLimit - a.memoryUsed) [[unlikely]]
    outOfMemory(a, "Macro calls");
  line.append(inserted);
}

// Writes stored to line with its argument references replaced, keeping the text before the first
// reference when line holds it from an earlier build. Before each reference sourceLine views what is
// built so far: a message about the reference shows that while lineInSource is set.
void substituteLine(Assembler& a, std::string& line, const std::string& stored, const ArgumentReference* references,
                    size_t count) {
  size_t copied = count != 0 ? references[0].start : stored.size();
  if (line.size() < copied) line.assign(stored, 0, copied);
  line.resize(copied);
  for (const ArgumentReference& reference : std::span(references, count)) {
    if (reference.start > copied) line.append(stored.data() + copied, reference.start - copied);
    a.state.sourceLine = line;
    appendReference(a, line, reference.value ? 2 : 1, reference.n);
    copied = reference.start + reference.length;
  }
  if (copied < stored.size()) line.append(stored.data() + copied, stored.size() - copied);
}

}  // namespace

void callMacro(Assembler& a, std::string_view name, std::string_view operand, int slot) {
  AssemblerState& s = a.state;
  MacroTable& table = *s.macroTable;
  MacroProbe probe = slot >= 0 ? MacroProbe{MacroProbe::Found, slot} : probeMacro(table, name);
  if (probe.outcome != MacroProbe::Found) {
    reportError(a, probe.outcome == MacroProbe::Free ? MACRO_NOT_DEFINED : MACRO_TABLE_FULL, "%.*s",
                int(name.size()), name.data());
    return;
  }
  // Expansions nested this deep can only come from a macro that calls itself
  // without end; the depth counter must not wrap round to "no expansion".
  if (s.macroDepth == std::numeric_limits<int16_t>::max()) outOfMemory(a, "Macro calls");
  if (a.observer) a.observer->macroCalled(name, s.sourceName, s.lineNumber, columnIn(currentLine(s), name));

  std::unique_ptr<MacroCall> call = std::move(table.spareCalls);
  if (call) {
    table.spareCalls.swap(call->next);
    --table.spareCount;
  } else {
    call = std::make_unique<MacroCall>();
  }
  std::unique_ptr<MacroArguments> arguments = std::move(call->spareArguments);
  if (!arguments) arguments = std::make_unique<MacroArguments>();
  arguments->operandText.append(operand);
  chargeMemory(a, argumentsCharge(*arguments), "Macro calls");
  // Every comma cuts, brackets and quotes or not; a piece that is no valid
  // expression simply stores what the evaluator makes of it.
  // Without square brackets the pieces are also the argument texts (blanks
  // around them dropped), so their places are noted on the way.
  const bool plainPieces = common::findFirstOf(operand.data(), operand.size(), '[', ']') == operand.size();
  if (!operand.empty()) {
    size_t start = 0;
    while (size_t(arguments->count) < MAX_ARGUMENTS) {
      const size_t end = start + common::findFirstOf(operand.data() + start, operand.size() - start, ',');
      arguments->values[size_t(arguments->count)] = evaluateExpression(a, operand.substr(start, end - start));
      if (plainPieces) {
        auto [first, length] = trimBlanks(operand, start, end);
        size_t k = size_t(arguments->count);
        arguments->textStart[k] = uint32_t(first);
        arguments->textLength[k] = uint32_t(length);
        arguments->textKnown = uint16_t(arguments->textKnown | (1u << k));
      }
      arguments->count = int16_t(arguments->count + 1);
      if (end == operand.size()) break;
      start = end + 1;
    }
  }
  // (Records off the stacks link to nothing: pushing and popping swap pointers.)
  arguments->next.swap(table.argumentStack);
  table.argumentStack.swap(arguments);

  chargeMemory(a, CALL_CHARGE, "Macro calls");
  call->savedIfDepth = s.ifDepth;
  call->macro = table.slots[size_t(probe.slot)].get();
  call->body = &call->macro->lines;
  call->nextLine = 0;
  call->savedLocals.swap(s.localSymbols);
  call->next.swap(table.callStack);
  table.callStack.swap(call);

  // (The local table of a spare call is now the current one.)
  if (!s.localSymbols) {
    s.localSymbols = createSymbols(a, "Local labels for Macros");
  } else {
    chargeSymbols(a, *s.localSymbols, "Local labels for Macros");
  }
  s.macroDepth = int16_t(s.macroDepth + 1);
}

bool nextMacroLine(Assembler& a, StatementView& view, int& row) {
  AssemblerState& s = a.state;
  MacroCall* call = s.macroTable->callStack.get();
  if (!call) {
    reportError(a, SYSTEM_ERROR);
    return false;
  }
  if (!call->body || call->nextLine >= call->body->size()) {
    endMacroCall(a);
    return false;
  }
  const std::string& stored = (*call->body)[call->nextLine];
  MacroSlot& macro = *call->macro;
  // (The macro's own lines have a shape each, which fits the line and keeps it as built last.)
  const bool own = &macro.lines == call->body;
  LineShape* shape = own || call->nextLine < macro.shapes.size() ? &macro.shapes[call->nextLine] : nullptr;
  row = UNKNOWN_ROW;
  s.lineInSource = own && s.skipDepth == 0;
  std::string& line = s.lineInSource ? shape->expanded : s.lineBuffer;
  if (line.capacity() > 256 && s.lineInSource) line = std::string();  // (kept short: memory counts no copy)
  // While label and operation hold no reference, only the operand changes.
  const bool plain =
      s.skipDepth == 0 && shape && shape->plainHead && (own || shape->operandStart <= stored.size());
  if (s.skipDepth > 0) {
    line = stored;
  } else if (own) {
    substituteLine(a, line, stored, macro.references.data() + shape->firstReference, shape->referenceCount);
  } else {
    // Lines of another body, laid out as the shapes of this one say.
    std::vector<ArgumentReference> references;
    noteReferences(stored, plain ? shape->operandStart : 0, references);
    line.clear();
    substituteLine(a, line, stored, references.data(), references.size());
  }
  s.sourceLine = line;
  if (plain) {
    // (The fields lie where the shape says: the text before the operand is as stored.)
    const char* whole = line.data();
    view.label = std::string_view(whole, shape->operationStart - 1);
    view.operation = std::string_view(whole + shape->operationStart, shape->operandStart - 1 - shape->operationStart);
    auto [first, length] = trimBlanks(line, shape->operandStart, line.size());
    view.operand = std::string_view(whole + first, length);
    row = shape->directiveRow;
  } else {
    view = splitLine(line);
  }
  if (a.observer) a.observer->macroLine(call->nextLine, currentLine(s));
  // Past this line before it runs: a DO remembers the line after it, and a
  // nested call or EXITM finds the frame already advanced.
  call->nextLine += 1;
  return true;
}

void endMacroCall(Assembler& a) {
  AssemblerState& s = a.state;
  MacroTable& table = *s.macroTable;
  if (!table.callStack) {
    reportError(a, SYSTEM_ERROR);
    return;
  }
  if (s.localSymbols && !s.localSymbols->pendingRefs.empty()) resolveForwardRefs(a, *s.localSymbols);
  if (s.localSymbols) releaseMemory(a, s.localSymbols->charged);

  std::unique_ptr<MacroCall> call = std::move(table.callStack);
  s.localSymbols.swap(call->savedLocals);  // (which now holds the expansion's table)
  s.macroDepth = int16_t(s.macroDepth - 1);
  s.ifDepth = call->savedIfDepth;

  if (table.argumentStack) {
    std::unique_ptr<MacroArguments> arguments = std::move(table.argumentStack);
    releaseMemory(a, argumentsCharge(*arguments));
    table.argumentStack.swap(arguments->next);
    call->spareArguments = std::move(arguments);
  }
  releaseMemory(a, CALL_CHARGE);
  table.callStack.swap(call->next);
  if (table.spareCount < MAX_SPARES) {
    resetRecords(*call);
    call->next.swap(table.spareCalls);
    table.spareCalls.swap(call);
    ++table.spareCount;
  }
  if (a.observer) a.observer->macroEnded();
}

const std::string* argumentText(Assembler& a, int16_t n) {
  std::string_view text;
  if (!argumentView(a, n, text)) return nullptr;
  std::string& held = a.state.macroArgText;
  if (text.data() != held.data()) held.assign(text);
  return &held;
}

const std::string* argumentValue(Assembler& a, int16_t n) {
  char digits[16];
  std::string_view text;
  if (!valueView(a, n, digits, text)) return nullptr;
  std::string& held = a.state.macroArgText;
  if (text.data() != held.data()) held.assign(text);
  return &held;
}

void exitmDirective(Assembler& a, std::string_view /*label*/, std::string_view /*operand*/) {
  if (a.state.macroDepth > 0) {
    endMacroCall(a);
  } else {
    reportError(a, EXITM_OUTSIDE_MACRO);
  }
}

}  // namespace karvelo
