#include "assembler/fixup/labels.h"

#include "assembler/fixup/forward_refs.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

// Tells the observer of a definition (and of the new local scope a global
// label begins).
[[gnu::noinline]] void noteDefinition(Assembler& a, std::string_view label, int32_t value, DefinitionKind kind) {
  AssemblerState& s = a.state;
  if (label.empty()) return;
  LabelDefinition d;
  d.local = label[0] == '!';
  d.name = d.local ? label.substr(1) : label;
  d.scope = d.local ? a.observer->scopeOf(s.localSymbols.get()) : 0;
  d.value = value;
  d.kind = kind;
  d.fileName = s.sourceName;
  d.line = s.lineNumber;
  d.column = columnIn(currentLine(s), label);
  d.inMacro = s.macroDepth != 0;
  a.observer->labelDefined(d);
  if (!d.local) a.observer->scopeBegins(s.localSymbols.get());
}

template <void (*store)(Assembler&, SymbolTable&, std::string_view, int32_t)>
[[gnu::noinline]] void defineAny(Assembler& a, std::string_view label, int32_t value, DefinitionKind kind) {
  AssemblerState& s = a.state;
  if (a.observer) noteDefinition(a, label, value, kind);
  if (!label.empty() && label[0] == '!') return store(a, *s.localSymbols, label.substr(1), value);
  if (label.empty()) return;
  // A global label ends the current local sub-scope.
  SymbolTable& locals = *s.localSymbols;
  if (!locals.empty() || !locals.pendingRefs.empty()) {
    resolveForwardRefs(a, locals);
    clearSymbols(a, locals);
  }
  store(a, *s.globalSymbols, label, value);
}

// A global label while the local sub-scope holds nothing, the usual case,
// goes straight to its table.
template <void (*store)(Assembler&, SymbolTable&, std::string_view, int32_t)>
[[gnu::always_inline]] inline void define(Assembler& a, std::string_view label, int32_t value, DefinitionKind kind) {
  const SymbolTable& locals = *a.state.localSymbols;
  if (a.observer || label.empty() || label[0] == '!' || !locals.empty() || !locals.pendingRefs.empty()) [[unlikely]] {
    return defineAny<store>(a, label, value, kind);
  }
  store(a, *a.state.globalSymbols, label, value);
}

}  // namespace

void defineLabel(Assembler& a, std::string_view label, int32_t value, DefinitionKind kind) {
  define<addSymbol>(a, label, value, kind);
}

void setLabel(Assembler& a, std::string_view label, int32_t value, DefinitionKind kind) {
  define<assignSymbol>(a, label, value, kind);
}

}  // namespace karvelo
