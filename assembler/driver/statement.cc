#include "assembler/driver/statement.h"

#include "assembler/directives/equates.h"
#include "assembler/driver/directive_table.h"
#include "assembler/encode/encoder.h"
#include "assembler/fixup/labels.h"
#include "assembler/macros/expansion.h"
#include "assembler/macros/macro_table.h"

namespace karvelo {

namespace {

// assign, by the cheaper path for the short texts of a statement.
void setText(std::string& field, const char* text, size_t size) {
  field.clear();
  field.append(text, size);
}

}  // namespace

bool processPlainStatement(Assembler& a, const StatementView& st, int row) {
  AssemblerState& s = a.state;
  if (s.definingMacro != 0 || s.skipDepth != 0 || s.repeatCount != 1) return false;
  if (!surelyNoMacro(*s.macroTable, st.operation)) {
    // A macro call; a name that is no macro goes on below. Only a full table
    // (which is reported) is left to processStatement.
    MacroProbe probe = probeMacro(*s.macroTable, st.operation);
    if (probe.outcome == MacroProbe::Full) return false;
    if (probe.outcome == MacroProbe::Found) {
      defineLabel(a, st.label, s.locationCounter);
      callMacro(a, st.operation, st.operand, probe.slot);
      return true;
    }
  }
  if (st.operation.size() == 1 && st.operation[0] == '=') {
    // By far the most common directive.
    setEquate(a, st.label, st.operand);
    return true;
  }
  if (row == UNKNOWN_ROW) row = findDirective(st.operation);
  if (row >= 0) {
    const DirectiveEntry& entry = directiveTable[size_t(row)];
    const int form = entry.flags & 7;
    if ((entry.flags & 0xF8) == CLASS_MACRO || form < FORM_REPEATABLE || form > FORM_LABEL) return false;
    if (entry.handler == setDirective) {
      setEquate(a, st.label, st.operand);
    } else if (entry.handler == equDirective) {
      defineEquate(a, st.label, st.operand);
    } else {
      if (form != FORM_LABEL) defineLabel(a, st.label, s.locationCounter);
      Statement& strings = s.macroTable->scratchStatement;
      setText(strings.label, st.label.data(), st.label.size());
      setText(strings.operand, st.operand.data(), st.operand.size());
      entry.handler(a, strings.label, strings.operand);
    }
    return true;
  }
  defineLabel(a, st.label, s.locationCounter);
  if (!st.operation.empty()) {
    encodeInstruction(a, st.operation, st.operand);
    s.forceLong = 0;
  }
  return true;
}

void processStatement(Assembler& a, Statement& st) {
  AssemblerState& s = a.state;
  int row = -1;
  int macroSlot = -1;
  const MacroLookup macro = lookupMacro(a, st.operation, &macroSlot);
  if (macro != MacroLookup::Macro) row = lookupDirective(st.operation);
  int form = -1;
  int blockClass = -1;
  if (row >= 0) {
    form = directiveTable[size_t(row)].flags & 7;
    blockClass = directiveTable[size_t(row)].flags & 0xF8;
  }

  if (s.definingMacro != 0) {
    // (The stored line keeps its operation's directive row, macro name or not.)
    const int storedRow = macro == MacroLookup::Macro ? findDirective(st.operation) : row;
    if (blockClass == CLASS_MACRO) {
      storeMacroLine(a, st.label, st.operation, st.operand, storedRow);
      s.definingMacro = int16_t(s.definingMacro + 1);
    } else if (blockClass == CLASS_ENDM) {
      s.definingMacro = int16_t(s.definingMacro - 1);
      if (s.definingMacro == 0) {
        if (!st.label.empty()) storeMacroLine(a, st.label, "", "", -1);
        endMacroDefinition(a);
      } else {
        storeMacroLine(a, st.label, st.operation, st.operand, storedRow);
      }
    } else {
      storeMacroLine(a, st.label, st.operation, st.operand, storedRow);
    }
    return;
  }

  if (s.skipDepth != 0) {
    if (blockClass == CLASS_IF) {
      s.skipDepth = int16_t(s.skipDepth + 1);
      s.ifDepth = int16_t(s.ifDepth + 1);
    } else if (blockClass == CLASS_ENDIF) {
      s.skipDepth = int16_t(s.skipDepth - 1);
      s.ifDepth = int16_t(s.ifDepth - 1);
    } else if (blockClass == CLASS_ELSE) {
      if (s.skipDepth == 1) s.skipDepth = 0;
    }
    return;
  }

  if (blockClass == CLASS_MACRO) {
    macroDirective(a, st.label, st.operand);
    return;
  }
  if (form == FORM_LABEL) {
    directiveTable[size_t(row)].handler(a, st.label, st.operand);
    return;
  }
  defineLabel(a, st.label, s.locationCounter);
  if (form == FORM_ONCE) {
    directiveTable[size_t(row)].handler(a, st.label, st.operand);
    return;
  }

  int32_t count = s.repeatCount;
  s.repeatCount = 1;
  for (bool first = true; count > 0; first = false) {
    --count;
    if (!first && passLineLimit(a)) break;
    if (st.operation.empty()) {
      // A blank or label-only line uses up the count and does nothing.
    } else if (form == FORM_REPEATABLE) {
      directiveTable[size_t(row)].handler(a, st.label, st.operand);
    } else if (macro == MacroLookup::Macro || (macro == MacroLookup::TableFull && findMacro(a, st.operation))) {
      // (A full table is looked through, and reported, each time.)
      callMacro(a, st.operation, st.operand, macro == MacroLookup::Macro ? macroSlot : -1);
    } else {
      encodeInstruction(a, st.operation, st.operand);
      s.forceLong = 0;
    }
  }
}

}  // namespace karvelo
