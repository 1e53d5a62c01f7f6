#pragma once
// DOS wildcard matching without regard to case.
//
// The pattern and the name are each split into a name part and an extension
// at their last dot; "*" matches any run and "?" any one character within a
// part. A pattern without a dot therefore matches only names without one.

#include <string_view>

namespace platform {

[[nodiscard]] bool matchesWildcard(std::string_view pattern, std::string_view name);

// Orders names by their bytes with the ASCII letters folded to upper case.
[[nodiscard]] bool lessIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
