#pragma once
// Splitting of a file specification into drive, directory, name and
// extension, the DOS way.

#include <string>
#include <string_view>

namespace pembrix {

struct PathParts {
  std::string drive;      // "X:" when the text starts with a letter and a colon, else empty
  std::string directory;  // up to and including the last "\" or "/", else empty
  std::string name;       // the last component up to its last dot
  std::string extension;  // the last dot and what follows it, else empty
};

// Drops leading blanks and tabs, as the command line of DOS programs does.
[[nodiscard]] std::string_view dropLeadingBlanks(std::string_view text);

// Splits filespec (leading blanks already dropped) into its parts; "\" and "/"
// both separate directories.
[[nodiscard]] PathParts splitPath(std::string_view filespec);

// What goes in front of a name found by the directory search to make its
// path. Linux has no drives: "X:" is ordinary text of the first component, so
// it stays in the path as typed. With a directory part the prefix is drive and
// directory; without one the search looked in the current directory and the
// names it found already carry any "X:" text, so the prefix is empty.
[[nodiscard]] std::string pathPrefix(const PathParts& parts);

}  // namespace pembrix
