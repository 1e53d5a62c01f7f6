#include "lsp/paths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace lsp {

std::string canonicalPath(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::path(path), error);
  if (error) return fs::path(path).lexically_normal().string();
  std::string s = canonical.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string normalPath(const std::string& path) { return fs::path(path).lexically_normal().string(); }

bool isInside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

}  // namespace lsp
