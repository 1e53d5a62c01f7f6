#pragma once
// Forward references: operands assembled with placeholder bytes because they
// used a label not defined yet, patched when the label's scope ends.

#include <cstdint>
#include <string_view>

#include "assembler/symbols/symbol_table.h"

namespace karvelo {

// Records a reference at the head of table's pending list. fillIndex is the
// output index of the first placeholder byte; the caller emits the
// placeholders itself.
void recordForwardRef(Assembler& a, SymbolTable& table, std::string_view text, int32_t fillIndex,
                      int32_t location, uint16_t line, PatchKind kind);

// Evaluates every pending reference of table again, most recent first, and
// patches its bytes or reports "Label not found". The table must be the
// current local table when it is a local one. Leaves the list empty.
void resolveForwardRefs(Assembler& a, SymbolTable& table);

}  // namespace karvelo
