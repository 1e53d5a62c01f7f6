#pragma once
// file: URIs and the paths they name.

#include <optional>
#include <string>
#include <string_view>

namespace lsp {

// The absolute path of a file: URI (percent escapes decoded, an authority
// of "localhost" or none); nothing for other schemes and for malformed URIs.
[[nodiscard]] std::optional<std::string> uriToPath(std::string_view uri);

// The file: URI of an absolute path, every byte outside the unreserved set
// and "/" escaped.
[[nodiscard]] std::string pathToUri(std::string_view path);

}  // namespace lsp
