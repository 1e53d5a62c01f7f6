#pragma once
// The files of one cbmfile run: inputs read whole, outputs written whole
// through the platform's file system, and the names derived for outputs.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace cbmfile {

// What every subcommand is given: its streams and the file system. Results
// go to out, problems to err.
struct Run {
  std::ostream& out;
  std::ostream& err;
  platform::FileSystem& files;
};

// Prints "cbmfile: " and the formatted message, then a line end, to err.
void complain(Run& run, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The bytes of the file name; nothing (after a message) when it cannot be
// read.
[[nodiscard]] std::optional<std::string> readInput(Run& run, const std::string& name);

// The lines of a text file read the DOS way (carriage returns dropped, a
// Ctrl-Z ends the text), without their line ends; a last line without a line
// feed counts. Nothing (after a message) when the file cannot be read.
[[nodiscard]] std::optional<std::vector<std::string>> readTextLines(Run& run, const std::string& name);

// Writes bytes as the whole of the file name. The file takes its name only
// when it was written and closed without a fault; otherwise a message says
// so, an older file of that name is left as it was, and the result is false.
[[nodiscard]] bool writeOutput(Run& run, const std::string& name, std::string_view bytes);

// The output name made from input by giving it the extension ext (the
// project's rule: everything after the first dot of the last component is
// replaced, or a dot and ext are added).
[[nodiscard]] std::string derivedName(const std::string& input, std::string_view ext);

// True when two names stand for the same file the way the platform maps
// them ("\" and "/" alike).
[[nodiscard]] bool sameName(const std::string& a, const std::string& b);

}  // namespace cbmfile
