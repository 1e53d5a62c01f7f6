#pragma once
// File-name helpers shared by the assembler and the disassembler.
//
// Names follow the DOS conventions the tools were designed around: an
// extension is the (up to three) characters after the first dot of the last
// path component, and both "\" and "/" separate components.

#include <string>
#include <string_view>

#include "common/ascii_case.h"

namespace common {

// True for "\" and "/".
[[nodiscard]] bool isPathSeparator(char c);

// Returns the extension of name: up to 3 characters after the first "." of the
// last path component (a separator at position 0 does not start a component).
// Empty when the component has no dot or nothing follows it.
[[nodiscard]] std::string getExtension(std::string_view name);

// Gives name the extension ext in place: everything after the first dot of the
// last component is replaced by ext, or "." and ext are appended.
void setExtension(std::string& name, std::string_view ext);

// True when name is the DOS null device: its last component, without any
// extension, reads "NUL" in any case ("nul", "NUL.SYM", "dir/Nul.x").
[[nodiscard]] bool isNullDevice(std::string_view name);

}  // namespace common
