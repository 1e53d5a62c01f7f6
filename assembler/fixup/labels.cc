#include "assembler/fixup/labels.h"

#include "assembler/fixup/forward_refs.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

template <void (*store)(Assembler&, SymbolTable&, std::string_view, int32_t)>
[[gnu::always_inline]] inline void define(Assembler& a, std::string_view label, int32_t value) {
  AssemblerState& s = a.state;
  if (!label.empty() && label[0] == '!') {
    store(a, *s.localSymbols, label.substr(1), value);
    return;
  }
  if (label.empty()) return;
  // A global label ends the current local sub-scope (which mostly holds
  // nothing).
  SymbolTable& locals = *s.localSymbols;
  if (!locals.empty() || !locals.pendingRefs.empty()) {
    resolveForwardRefs(a, locals);
    clearSymbols(a, locals);
  }
  store(a, *s.globalSymbols, label, value);
}

}  // namespace

void defineLabel(Assembler& a, std::string_view label, int32_t value) { define<addSymbol>(a, label, value); }

void setLabel(Assembler& a, std::string_view label, int32_t value) { define<assignSymbol>(a, label, value); }

}  // namespace karvelo
