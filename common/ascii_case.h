#pragma once
// Letter case of the ASCII letters only: names, directives and options are
// compared without regard to it; every other byte (128 to 255 included) must
// be equal.

#include <string>
#include <string_view>

namespace common {

// c with a to z turned into A to Z, as an unsigned byte.
[[nodiscard]] inline unsigned char foldAscii(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Compares two texts ignoring the case of the ASCII letters only.
[[nodiscard]] inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // names are mostly written alike
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

// Upper-cases the ASCII letters of text in place.
inline void toUpperAscii(std::string& text) {
  for (char& c : text) c = char(foldAscii(c));
}

}  // namespace common
