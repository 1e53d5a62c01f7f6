#pragma once
// Absolute paths of the host: their normal and canonical forms.

#include <string>

namespace lsp {

// The canonical form of a folder or file path (symbolic links followed as
// far as the path exists); the path itself, made lexically normal, when that
// fails.
[[nodiscard]] std::string canonicalPath(const std::string& path);

// The path made lexically normal ("a/./b/../c" is "a/c").
[[nodiscard]] std::string normalPath(const std::string& path);

// True when path lies in folder or below it (both canonical).
[[nodiscard]] bool isInside(const std::string& path, const std::string& folder);

}  // namespace lsp
