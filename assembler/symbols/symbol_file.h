#pragma once
// The symbol file: one "name<TAB>equ<TAB>value" line per global label, in
// chain order, with CR LF line ends.

#include <string>

#include "assembler/symbols/symbol_table.h"

namespace karvelo {

// Writes table to the file name. A file that cannot be created is reported
// but not counted as an error.
void writeSymbolFile(Assembler& a, const SymbolTable& table, const std::string& name);

}  // namespace karvelo
