#include "lsp/uri.h"

#include <cctype>

#include "common/ascii_case.h"

namespace lsp {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::optional<std::string> uriToPath(std::string_view uri) {
  constexpr std::string_view SCHEME = "file:";
  if (uri.size() < SCHEME.size() || !common::equalsIgnoreCase(std::string(uri.substr(0, SCHEME.size())), SCHEME)) {
    return std::nullopt;
  }
  uri.remove_prefix(SCHEME.size());
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string authority(uri.substr(0, slash));
    if (!authority.empty() && !common::equalsIgnoreCase(authority, "localhost")) return std::nullopt;
    uri.remove_prefix(slash);
  }
  const size_t end = uri.find_first_of("?#");
  if (end != std::string_view::npos) uri = uri.substr(0, end);
  if (uri.empty() || uri[0] != '/') return std::nullopt;
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path.push_back(uri[i]);
      continue;
    }
    if (i + 2 >= uri.size()) return std::nullopt;
    const int high = hexValue(uri[i + 1]);
    const int low = hexValue(uri[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    path.push_back(char(high * 16 + low));
    i += 2;
  }
  // A NUL in a path would cut it short where the system reads it.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::string pathToUri(std::string_view path) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char c : path) {
    if (unreserved(c)) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(HEX[uint8_t(c) >> 4]);
      uri.push_back(HEX[uint8_t(c) & 15]);
    }
  }
  return uri;
}

}  // namespace lsp
