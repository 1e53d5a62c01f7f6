#pragma once
// PEMBRIX: lists every Commodore BASIC program file that matches the file
// specifications of its command line.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pembrix {

// The names found for one file specification, in the order the directory
// search gives them. Linux names are kept whole (no 8.3 limit).
using FileList = std::vector<std::string>;

// The state of one run.
struct Lister {
  std::ostream& out;
  platform::FileSystem& files;
  FileList fileList;
  // The drive and directory of the current argument; the paths of its files
  // are built from them.
  std::string drive;
  std::string directory;
  // Whether every argument so far matched a file and every file was listed
  // whole.
  bool complete = true;
};

// Program entry: the arguments without the program name. Returns the exit
// status: 0 when every argument matched files and each was listed whole; 1
// when an argument matched none, a file could not be read or ended before
// its end marker, or memory for the file list ran out.
[[nodiscard]] int pembrixMain(const std::vector<std::string>& args, std::ostream& out,
                              platform::Platform platform);

// Prints the banner and the usage lines.
void printUsage(std::ostream& out);

// Replaces the file list with the ordinary, non-hidden files that match filespec
// and returns their count. When memory runs out it prints "*** Not enough
// memory for file list" and returns nothing; the run must then end with
// status 1.
[[nodiscard]] std::optional<size_t> buildFileList(Lister& lister, const std::string& filespec);

// Lists the files of one argument under their headings, or says that none
// matched (which, like a file not listed whole, clears lister.complete).
// Returns false when memory for the file list ran out.
[[nodiscard]] bool listArgument(Lister& lister, const std::string& arg);

}  // namespace pembrix
