#include "assembler/macros/macro_table.h"

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/symbols/symbol_table.h"
#include "common/ascii_case.h"

namespace karvelo {

namespace {

// What a stored line costs against the run's memory limit.
int64_t lineCharge(const std::string& line) { return int64_t(sizeof(std::string) + line.size()); }

// Releases the lines a slot holds.
void dropLines(Assembler& a, MacroSlot& slot) {
  for (const std::string& line : slot.lines) releaseMemory(a, lineCharge(line));
  slot.lines.clear();
  slot.shapes.clear();
  slot.references.clear();
}

}  // namespace

MacroTable::MacroTable() = default;

// The stacks of calls and arguments are linked lists that a runaway source
// can make very long; they are taken apart one record at a time so that
// destroying them never recurses.
MacroTable::~MacroTable() {
  while (callStack) callStack = std::move(callStack->next);
  while (argumentStack) argumentStack = std::move(argumentStack->next);
}

MacroProbe probeMacro(const MacroTable& table, std::string_view name) {
  int slot = symbolHash(name) % MACRO_SLOTS;
  // Before the first definition the slots are not even made: all are free.
  if (table.slots.empty()) return {MacroProbe::Free, slot};
  for (int step = 0; step < MACRO_PROBES; ++step) {
    const MacroSlot* entry = table.slots[size_t(slot)].get();
    if (!entry || entry->name.empty()) return {MacroProbe::Free, slot};
    if (common::equalsIgnoreCase(entry->name, name)) return {MacroProbe::Found, slot};
    slot = (slot + step + 1) % MACRO_SLOTS;
  }
  return {MacroProbe::Full, -1};
}

MacroLookup lookupMacro(Assembler& a, std::string_view name, int* slot) {
  MacroTable& table = *a.state.macroTable;
  if (name.empty()) return MacroLookup::NotMacro;  // (see surelyNoMacro)
  MacroProbe probe{MacroProbe::Found, table.lastFound};
  if (probe.slot < 0 || !common::equalsIgnoreCase(table.slots[size_t(probe.slot)]->name, name)) {
    probe = probeMacro(table, name);
  }
  if (probe.outcome == MacroProbe::Found) {
    table.lastFound = probe.slot;
    if (slot) *slot = probe.slot;
    return MacroLookup::Macro;
  }
  if (probe.outcome == MacroProbe::Free) return MacroLookup::NotMacro;
  reportError(a, MACRO_TABLE_FULL, "%.*s", int(name.size()), name.data());
  return MacroLookup::TableFull;
}

void noteReferences(std::string_view line, size_t from, std::vector<ArgumentReference>& references) {
  size_t i = from;
  while (i < line.size()) {
    const size_t at = line.find('@', i);
    if (at == std::string_view::npos) return;
    ArgumentReference reference;
    reference.start = uint32_t(at);
    for (i = at + 1; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '@') {
        reference.value = true;
      } else if (c >= '0' && c <= '9') {
        reference.n = int16_t(uint16_t(uint16_t(reference.n) * 10u + uint16_t(c - '0')));
      } else {
        break;
      }
    }
    reference.length = uint32_t(i - at);
    references.push_back(reference);
  }
}

bool findMacro(Assembler& a, std::string_view name) { return lookupMacro(a, name) == MacroLookup::Macro; }

void beginMacroDefinition(Assembler& a, std::string_view name) {
  MacroTable& table = *a.state.macroTable;
  MacroProbe probe = probeMacro(table, name);
  if (probe.outcome == MacroProbe::Found) {
    reportError(a, REDEFINED_LABEL);
    return;
  }
  if (probe.outcome == MacroProbe::Full) {
    reportError(a, MACRO_TABLE_FULL);
    return;
  }
  if (table.slots.empty()) table.slots.resize(MACRO_SLOTS);
  std::unique_ptr<MacroSlot>& held = table.slots[size_t(probe.slot)];
  if (!held) held = std::make_unique<MacroSlot>();
  MacroSlot& slot = *held;
  // A definition under an empty name leaves its slot free, so the slot can be
  // opened again; the new definition then replaces what was stored there.
  dropLines(a, slot);
  slot.name.assign(name);
  if (!slot.name.empty()) {
    ++table.usedSlots;
    const auto [word, bit] = macroFilterPlace(name);
    table.nameFilter[word] |= uint64_t(1) << bit;
  }
  table.currentSlot = int16_t(probe.slot);
  table.hasLastLine = false;
}

void storeMacroLine(Assembler& a, std::string_view label, std::string_view operation,
                    std::string_view operand, int directiveRow) {
  MacroTable& table = *a.state.macroTable;
  if (table.currentSlot < 0) {
    reportError(a, SYSTEM_ERROR);
    return;
  }
  std::string line;
  line.reserve(label.size() + operation.size() + operand.size() + 2);
  line.append(label).append(1, '\t').append(operation).append(1, '\t').append(operand);
  chargeMemory(a, lineCharge(line), "Macros");
  MacroSlot& slot = *table.slots[size_t(table.currentSlot)];
  if (!table.hasLastLine) dropLines(a, slot);
  LineShape shape;
  shape.operationStart = uint32_t(label.size() + 1);
  shape.operandStart = uint32_t(label.size() + operation.size() + 2);
  shape.plainHead = label.find('@') == std::string_view::npos && operation.find('@') == std::string_view::npos;
  if (shape.plainHead) shape.directiveRow = int16_t(directiveRow);
  shape.firstReference = uint32_t(slot.references.size());
  noteReferences(line, 0, slot.references);
  shape.referenceCount = uint32_t(slot.references.size() - shape.firstReference);
  slot.lines.push_back(std::move(line));
  slot.shapes.push_back(shape);
  table.hasLastLine = true;
}

void endMacroDefinition(Assembler& a) {
  MacroTable& table = *a.state.macroTable;
  table.hasLastLine = false;
  table.currentSlot = -1;
}

void macroDirective(Assembler& a, std::string_view label, std::string_view /*operand*/) {
  // The operand is ignored: arguments are referred to by position.
  if (a.observer) a.observer->macroDefined(label, a.state.sourceName, a.state.lineNumber);
  beginMacroDefinition(a, label);
  a.state.definingMacro = int16_t(a.state.definingMacro + 1);
}

void endmDirective(Assembler& a, std::string_view /*label*/, std::string_view /*operand*/) {
  reportError(a, ENDM_WITHOUT_MACRO);
}

}  // namespace karvelo
