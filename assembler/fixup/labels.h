#pragma once
// The two ways a statement defines a label, and with them the local scopes:
// a label written with a leading "!" goes to the current local table; any
// other label ends the current local sub-scope (its references are resolved
// and its labels forgotten) and goes to the global table.

#include <cstdint>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Defines a label that must be unique ("Redefined label" otherwise). An empty
// label defines nothing.
// kind is what an observer is told the label is.
void defineLabel(Assembler& a, std::string_view label, int32_t value, DefinitionKind kind = DefinitionKind::Label);
// The same, but an existing label takes the new value (= and DEFL).
void setLabel(Assembler& a, std::string_view label, int32_t value, DefinitionKind kind = DefinitionKind::Variable);

}  // namespace karvelo
