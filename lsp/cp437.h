#pragma once
// Code page 437, the character set of the sources, and the editor's Unicode.
//
// Every one of the 256 bytes stands for exactly one character: the bytes
// below $80 for the ASCII characters of the same codes (control characters
// included, so that tabs, line ends and Ctrl-Z stay what they are), the
// bytes from $80 upwards for the accented letters, box and block characters
// and Greek letters of the IBM PC. All of these lie in Unicode's basic
// plane, so each byte is one UTF-16 unit of the protocol's positions and a
// column counted in bytes is the column the editor counts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

// The character byte b stands for.
[[nodiscard]] char16_t cp437ToUnicode(uint8_t b);

// The byte that stands for character c; nothing when code page 437 has no
// such character.
[[nodiscard]] std::optional<uint8_t> unicodeToCp437(char32_t c);

// Code page 437 bytes as UTF-8 text.
[[nodiscard]] std::string cp437ToUtf8(std::string_view bytes);

// UTF-8 text as code page 437 bytes. A character that code page 437 does not
// have becomes one '?' for each UTF-16 unit it takes, so that positions stay
// where the editor counts them; unmappable lists the byte offsets of those.
// A byte that is not valid UTF-8 also becomes one '?'.
struct Cp437Text {
  std::string bytes;
  std::vector<size_t> unmappable;
};
[[nodiscard]] Cp437Text utf8ToCp437(std::string_view utf8);

}  // namespace lsp
