#include "basiclist/lister.h"

#include <new>

#include "basiclist/path_parts.h"
#include "basiclist/program_decoder.h"
#include "common/file_names.h"
#include "common/format.h"

namespace pembrix {

void printUsage(std::ostream& out) {
  out << "PEMBRIX v1.2 written by the Karvelo developers 1991\n"
         "\n"
         "Usage: PEMBRIX filespec\n"
         "  e.g. PEMBRIX *.C64\n"
         "This program lists CBM BASIC files.\n";
}

std::optional<size_t> buildFileList(Lister& lister, const std::string& filespec) {
  FileList().swap(lister.fileList);
  // Growing the list is the one allocation whose failure is reported; the
  // standard containers signal it with bad_alloc.
  try {
    std::vector<platform::FoundFile> found = lister.files.findFiles(filespec);
    for (platform::FoundFile& file : found) lister.fileList.push_back(std::move(file.name));
  } catch (const std::bad_alloc&) {
    FileList().swap(lister.fileList);
    lister.out << "*** Not enough memory for file list\n";
    return std::nullopt;
  }
  return lister.fileList.size();
}

bool listArgument(Lister& lister, const std::string& arg) {
  // The search and the paths both use the argument without its leading
  // blanks, so that each listed file is the one the search found.
  std::string filespec(dropLeadingBlanks(arg));
  PathParts parts = splitPath(filespec);
  lister.drive = parts.drive;
  lister.directory = parts.directory;
  std::optional<size_t> count = buildFileList(lister, filespec);
  if (!count) return false;
  std::string prefix = pathPrefix(parts);
  for (const std::string& name : lister.fileList) {
    // The heading shows the path in capitals; the file is opened under the
    // name the search found.
    std::string path = prefix + name;
    std::string heading = path;
    common::toUpperAscii(heading);
    common::print(lister.out, "\nFILE: %s\n", heading.c_str());
    if (!listProgramFile(lister.files, path, lister.out)) lister.complete = false;
  }
  if (*count == 0) {
    common::print(lister.out, "No files specified by %s\n", arg.c_str());
    lister.complete = false;
  }
  return true;
}

int pembrixMain(const std::vector<std::string>& args, std::ostream& out, platform::Platform platform) {
  if (args.empty()) {
    printUsage(out);
    return 0;
  }
  Lister lister{out, platform.files, {}, {}, {}};
  for (const std::string& arg : args) {
    if (!listArgument(lister, arg)) return 1;
  }
  return lister.complete ? 0 : 1;
}

}  // namespace pembrix
