#include "assembler/directives/repetition.h"

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/expr/evaluator.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/macros/macro_table.h"
#include "assembler/source/source_reader.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

constexpr int64_t FRAME_CHARGE = int64_t(sizeof(LoopFrame));

// The end of a pass: the block's local forward references are patched now
// or reported as not found.
void resolveBlockLocals(Assembler& a) {
  if (a.state.localSymbols) resolveForwardRefs(a, *a.state.localSymbols);
}

// Closes the innermost block: its local table goes and the enclosing scope
// comes back.
void closeBlock(Assembler& a) {
  AssemblerState& s = a.state;
  Owned<LoopFrame> frame = std::move(s.loopStack);
  destroySymbols(a, s.localSymbols);
  s.localSymbols = std::move(frame->savedLocals);
  s.loopStack = std::move(frame->next);
  releaseMemory(a, FRAME_CHARGE);
  if (a.observer) a.observer->loopEnded();
  if (!s.loopStack) releaseSource(a);
}

// Starts the next pass of the innermost block: back to the line after its DO,
// in the innermost macro body while an expansion is in progress, otherwise
// in the current source file.
void repeatBlock(Assembler& a) {
  AssemblerState& s = a.state;
  if (s.localSymbols) clearSymbols(a, *s.localSymbols);
  const LoopFrame& frame = *s.loopStack;
  if (s.macroDepth > 0) {
    MacroCall* call = s.macroTable->callStack.get();
    if (!call) {
      reportError(a, SYSTEM_ERROR);
      return;
    }
    call->body = frame.macroBody;
    call->nextLine = frame.macroLine;
  } else {
    holdSource(a, frame.filePosition);
    replaySource(a, frame.filePosition);
    s.lineNumber = frame.lineNumber;
  }
}

}  // namespace

void repeatDirective(Assembler& a, std::string_view /*label*/, std::string_view operand) {
  int32_t value = evaluateExpression(a, operand);
  if (isForward(value)) {
    reportError(a, FORWARD_IN_REPEAT);
    return;
  }
  a.state.repeatCount = value;
}

void doDirective(Assembler& a, std::string_view /*label*/, std::string_view operand) {
  AssemblerState& s = a.state;
  chargeMemory(a, FRAME_CHARGE, "DO..LOOP stack");
  if (a.observer) a.observer->loopStarted(s.sourceName, s.lineNumber);
  Owned<LoopFrame> frame = makeFrame<LoopFrame>();
  if (s.macroDepth > 0 && s.macroTable->callStack) {
    // The expansion has already moved past the DO line.
    const MacroCall& call = *s.macroTable->callStack;
    frame->macroBody = call.body;
    frame->macroLine = call.nextLine;
  }
  frame->lineNumber = s.lineNumber;
  frame->filePosition = sourcePosition(a);
  // (A block of the file is read again from memory: see holdSource.)
  if (s.macroDepth == 0) holdSource(a, frame->filePosition);
  frame->savedLocals = std::move(s.localSymbols);
  frame->next = std::move(s.loopStack);
  s.loopStack = std::move(frame);
  s.localSymbols = createSymbols(a, "Local labels for DO..LOOP/UNTIL");

  int32_t count = 0;
  if (!operand.empty()) {
    count = evaluateExpression(a, operand);
    if (isForward(count)) {
      reportError(a, FORWARD_IN_LOOP);
      count = 0;
    }
  }
  s.loopStack->count = count;
}

void loopDirective(Assembler& a, std::string_view /*label*/, std::string_view /*operand*/) {
  AssemblerState& s = a.state;
  if (!s.loopStack) {
    reportError(a, LOOP_WITHOUT_DO);
    return;
  }
  resolveBlockLocals(a);
  LoopFrame& frame = *s.loopStack;
  if (frame.count <= 1) {
    closeBlock(a);
    return;
  }
  frame.count -= 1;
  repeatBlock(a);
}

void untilDirective(Assembler& a, std::string_view /*label*/, std::string_view operand) {
  AssemblerState& s = a.state;
  if (!s.loopStack) {
    reportError(a, LOOP_WITHOUT_DO);
    return;
  }
  resolveBlockLocals(a);
  int32_t value = evaluateExpression(a, operand);
  if (isForward(value)) {
    reportError(a, FORWARD_IN_LOOP);
    value = 1;
  }
  if (value != 0) {
    closeBlock(a);
  } else {
    repeatBlock(a);
  }
}

}  // namespace karvelo
