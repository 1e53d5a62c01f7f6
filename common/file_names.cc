#include "common/file_names.h"

namespace common {

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

namespace {

// Start of the last path component: the last separator whose position is
// greater than 0, or 0 when there is none.
size_t componentStart(std::string_view name) {
  for (size_t i = name.size(); i-- > 1;) {
    if (isPathSeparator(name[i])) return i;
  }
  return 0;
}

}  // namespace

std::string getExtension(std::string_view name) {
  size_t dot = name.find('.', componentStart(name));
  if (dot == std::string_view::npos) return {};
  return std::string(name.substr(dot + 1, 3));
}

void setExtension(std::string& name, std::string_view ext) {
  size_t dot = name.find('.', componentStart(name));
  if (dot == std::string::npos) {
    name += '.';
    name += ext;
  } else {
    name.replace(dot + 1, std::string::npos, ext);
  }
}

bool isNullDevice(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (isPathSeparator(name[i])) start = i + 1;
  }
  std::string_view last = name.substr(start);
  size_t dot = last.find('.');
  return equalsIgnoreCase(last.substr(0, dot), "NUL");
}

}  // namespace common
