#include "assembler/driver/statement.h"

#include <string>

#include "assembler/core/line_fields.h"
#include "assembler/driver/directive_table.h"
#include "assembler/encode/encoder.h"
#include "assembler/fixup/labels.h"
#include "assembler/macros/expansion.h"
#include "assembler/macros/macro_table.h"
#include "assembler/source/source_reader.h"
#include "common/ascii_case.h"

namespace karvelo {

namespace {

// What an operation names among the macros; most names are told apart
// without the call (dispatchStatement looks so too, and takes the slot).
[[gnu::always_inline]] inline MacroLookup macroNamed(Assembler& a, std::string_view operation) {
  return surelyNoMacro(*a.state.macroTable, operation) ? MacroLookup::NotMacro : lookupMacro(a, operation);
}

// A line of the definition being stored. MACRO lines nest, and the ENDM of
// the outermost one ends the definition. The operation is stored upper-cased
// unless it names a macro (which comes before a directive of the same name).
[[gnu::noinline]] void storeDefinitionLine(Assembler& a, const StatementView& st, int row) {
  AssemblerState& s = a.state;
  const bool namesMacro = macroNamed(a, st.operation) == MacroLookup::Macro;
  if (row == UNKNOWN_ROW) row = findDirective(st.operation);
  const BlockClass block = row >= 0 && !namesMacro ? directiveTable[size_t(row)].block : BlockClass::Plain;
  std::string upper;
  std::string_view operation = st.operation;
  if (!namesMacro) {
    upper.assign(operation);
    common::toUpperAscii(upper);
    operation = upper;
  }
  if (block == BlockClass::Macro) {
    s.definingMacro = int16_t(s.definingMacro + 1);
  } else if (block == BlockClass::Endm) {
    s.definingMacro = int16_t(s.definingMacro - 1);
    if (s.definingMacro == 0) {
      if (!st.label.empty()) storeMacroLine(a, st.label, "", "", -1);
      endMacroDefinition(a);
      return;
    }
  }
  storeMacroLine(a, st.label, operation, st.operand, row);
}

// A line of a false branch: only the IF, ELSE and ENDIF lines count (and a
// full macro table, which looking the operation up reports). A macro name
// comes before a directive of the same name.
[[gnu::noinline]] void skipLine(Assembler& a, std::string_view operation, int row) {
  AssemblerState& s = a.state;
  const MacroLookup macro = macroNamed(a, operation);
  if (macro == MacroLookup::Macro || (row == UNKNOWN_ROW && !mayNameBlockDirective(operation))) return;
  if (row == UNKNOWN_ROW) row = findDirective(operation);
  const BlockClass block = row >= 0 ? directiveTable[size_t(row)].block : BlockClass::Plain;
  if (block == BlockClass::If) {
    s.skipDepth = int16_t(s.skipDepth + 1);
    s.ifDepth = int16_t(s.ifDepth + 1);
  } else if (block == BlockClass::Endif) {
    s.skipDepth = int16_t(s.skipDepth - 1);
    s.ifDepth = int16_t(s.ifDepth - 1);
  } else if (block == BlockClass::Else) {
    if (s.skipDepth == 1) s.skipDepth = 0;
  }
}

// Whether a line's operation is EOF, the end of its file. (Bit 5 set, only
// the two cases of a letter give its small one.)
[[gnu::always_inline]] inline bool endsSource(std::string_view op) {
  return op.size() == 3 && (op[1] | 0x20) == 'o' && (op[0] | 0x20) == 'e' && (op[2] | 0x20) == 'f';
}

// A source line of a false branch, which needs only its operation (most are passed over at once).
[[gnu::noinline]] void skipSourceLine(Assembler& a, std::string_view line) {
  const std::string_view operation = operationOf(line);
  if (endsSource(operation)) {
    leaveSource(a);
  } else if (mayNameBlockDirective(operation) || !surelyNoMacro(*a.state.macroTable, operation)) {
    skipLine(a, operation, UNKNOWN_ROW);
  }
}

// A line of a definition being stored or of a false branch.
void blockLine(Assembler& a, const StatementView& st, int row) {
  if (a.state.definingMacro != 0) {
    storeDefinitionLine(a, st, row);
  } else {
    skipLine(a, st.operation, row);
  }
}

// One pass of a statement's operation: a directive, a macro call or an
// instruction. (A full macro table is looked through, and reported, each
// time.)
[[gnu::always_inline]] inline void execute(Assembler& a, const StatementView& st, const DirectiveEntry* entry,
                                           MacroLookup macro, int macroSlot) {
  if (st.operation.empty()) {
    // A blank or label-only line does nothing (and uses up a count).
  } else if (entry) {
    entry->handler(a, st.label, st.operand);
  } else if (macro == MacroLookup::Macro || (macro == MacroLookup::TableFull && findMacro(a, st.operation))) {
    callMacro(a, st.operation, st.operand, macro == MacroLookup::Macro ? macroSlot : -1);
  } else {
    encodeInstruction(a, st.operation, st.operand);
    a.state.forceLong = 0;
  }
}

// The passes of a REPEAT count, from copies of the fields: a pass that
// includes a file moves the current line out of the reader's buffer.
[[gnu::noinline]] void repeat(Assembler& a, const StatementView& st, const DirectiveEntry* entry, MacroLookup macro,
                              int macroSlot, int32_t count) {
  const std::string label(st.label), operation(st.operation), operand(st.operand);
  const StatementView fields{label, operation, operand};
  for (int32_t pass = 0; pass < count; ++pass) {
    if (pass > 0 && passLineLimit(a)) break;
    execute(a, fields, entry, macro, macroSlot);
  }
}

// Dispatches one statement whose fields view the current line. row is the
// operation's directive row when the caller knows it already (a stored
// macro line), UNKNOWN_ROW otherwise.
[[gnu::always_inline]] inline void dispatchStatement(Assembler& a, const StatementView& st, int row) {
  AssemblerState& s = a.state;
  // A macro name comes before a directive of the same name.
  int macroSlot = -1;
  const MacroLookup macro =
      surelyNoMacro(*s.macroTable, st.operation) ? MacroLookup::NotMacro : lookupMacro(a, st.operation, &macroSlot);
  if (row == UNKNOWN_ROW && macro != MacroLookup::Macro) row = findDirective(st.operation);
  const DirectiveEntry* entry = row >= 0 && macro != MacroLookup::Macro ? &directiveTable[size_t(row)] : nullptr;

  if (entry && entry->form == CallForm::TakesLabel) {
    entry->handler(a, st.label, st.operand);
    return;
  }
  if (!st.label.empty()) defineLabel(a, st.label, s.locationCounter);
  if (entry && entry->form == CallForm::Once) {
    entry->handler(a, st.label, st.operand);
    return;
  }

  const int32_t count = s.repeatCount;
  s.repeatCount = 1;
  if (count == 1) {
    execute(a, st, entry, macro, macroSlot);
  } else if (count > 1) {
    repeat(a, st, entry, macro, macroSlot, count);
  }
}

// A statement dispatched with an observer: it is told of the bytes the
// statement emitted. (ORG moves the output of a core dump without emitting.)
[[gnu::noinline]] void observeStatement(Assembler& a, const StatementView& st, int row) {
  AssemblerState& s = a.state;
  const int32_t fill = s.fillIndex;
  const int32_t address = s.locationCounter;
  const uint16_t line = s.lineNumber;
  const bool inMacro = s.macroDepth != 0;
  const bool moves = s.coreDump && common::equalsIgnoreCase(st.operation, "ORG");
  dispatchStatement(a, st, row);
  if (s.fillIndex > fill && !moves) {
    Emission e;
    // (Only INCLUDE changes the file, and it emits nothing itself.)
    e.fileName = s.sourceName;
    e.line = line;
    e.address = address;
    e.fillIndex = fill;
    e.count = s.fillIndex - fill;
    e.inMacro = inMacro;
    a.observer->bytesEmitted(e);
  }
}

}  // namespace

void assembleLines(Assembler& a) {
  AssemblerState& s = a.state;
  StatementView view;
  while (s.running) {
    // The current line is still the one handled last (empty before the first).
    if (passLineLimit(a)) break;
    if (s.macroDepth != 0) {
      int row = UNKNOWN_ROW;
      if (nextMacroLine(a, view, row)) {
        if ((s.definingMacro | s.skipDepth) != 0) [[unlikely]] {
          blockLine(a, view, row);
        } else if (a.observer) [[unlikely]] {
          observeStatement(a, view, row);
        } else {
          dispatchStatement(a, view, row);
        }
      }
      // An expansion count without an expansion would otherwise never end.
      if (s.macroDepth != 0 && !s.macroTable->callStack) s.macroDepth = 0;
      continue;
    }
    // An empty line (or one that was all comment) does nothing, unless a
    // definition stores it or a repeat count is waiting to be used up (and
    // such lines are passed over on the way when nothing counts them).
    const bool passEmpty = s.definingMacro == 0 && s.repeatCount == 1;
    const std::string_view line = readSourceLine(a, passEmpty && a.io.lineLimit == 0);
    if (passEmpty && line.empty()) continue;
    const bool held = (s.definingMacro | s.skipDepth) != 0;
    if (held && s.definingMacro == 0) {
      skipSourceLine(a, line);
      continue;
    }
    view = splitLine(line);
    std::string_view& label = view.label;
    if (label.size() >= 2 && (label.back() == ':' || label.back() == '#')) label.remove_suffix(1);
    if (endsSource(view.operation)) {
      leaveSource(a);
    } else if (held) [[unlikely]] {
      storeDefinitionLine(a, view, UNKNOWN_ROW);
    } else if (a.observer) [[unlikely]] {
      observeStatement(a, view, UNKNOWN_ROW);
    } else {
      dispatchStatement(a, view, UNKNOWN_ROW);
    }
  }
}

}  // namespace karvelo
