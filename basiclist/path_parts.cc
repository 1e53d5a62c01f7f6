#include "basiclist/path_parts.h"

#include "common/file_names.h"

namespace pembrix {

std::string_view dropLeadingBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

PathParts splitPath(std::string_view filespec) {
  PathParts parts;
  if (filespec.size() >= 2 && filespec[1] == ':' &&
      ((filespec[0] >= 'A' && filespec[0] <= 'Z') || (filespec[0] >= 'a' && filespec[0] <= 'z'))) {
    parts.drive = std::string(filespec.substr(0, 2));
    filespec.remove_prefix(2);
  }
  size_t nameStart = 0;
  for (size_t i = 0; i < filespec.size(); ++i) {
    if (common::isPathSeparator(filespec[i])) nameStart = i + 1;
  }
  parts.directory = std::string(filespec.substr(0, nameStart));
  std::string_view last = filespec.substr(nameStart);
  size_t dot = last.rfind('.');
  parts.name = std::string(last.substr(0, dot));
  if (dot != std::string_view::npos) parts.extension = std::string(last.substr(dot));
  return parts;
}

std::string pathPrefix(const PathParts& parts) {
  if (parts.directory.empty()) return std::string();
  return parts.drive + parts.directory;
}

}  // namespace pembrix
