#pragma once
// karvelo's symbol file turned into a label file for the monitor of the
// VICE emulator: one add_label command ("al C:0801 .START") for each label,
// in address order.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cbmfile {

// The labels karvelo defines before the first line of every source.
inline constexpr std::array<std::string_view, 3> karveloPredefinedLabels{"__6502__", "__MSDOS__", "__KARVELO__"};

// One line of a symbol file: "NAME\tequ\tVALUE", the value in decimal.
struct SymbolLine {
  std::string name;
  int32_t value = 0;
};

// A line of a symbol file that is not in its form (line counted from 1).
struct SymbolFileError {
  size_t line = 0;
  std::string message;
};

// Reads the lines of a symbol file (line ends removed). Empty lines are
// passed over.
[[nodiscard]] std::variant<std::vector<SymbolLine>, SymbolFileError> readSymbolLines(
    const std::vector<std::string>& lines);

struct ViceOptions {
  bool keepPredefined = false;  // write karvelo's predefined labels too
  bool underscores = false;     // write other characters of a name as underscores
};

// The label file and what was left out of it.
struct ViceLabels {
  std::string text;                  // the lines of the label file
  size_t written = 0;                // how many labels it holds
  std::vector<std::string> omitted;  // one line for each label left out, with the reason
};

// The monitor takes a label that starts with a letter or an underscore and
// goes on with letters, digits and underscores. Labels whose values lie
// outside $0000-$FFFF are left out, and so are the predefined labels unless
// options.keepPredefined; a name the monitor would not take is left out
// unless options.underscores and the name can be made one.
[[nodiscard]] ViceLabels makeViceLabels(const std::vector<SymbolLine>& symbols, const ViceOptions& options);

}  // namespace cbmfile
