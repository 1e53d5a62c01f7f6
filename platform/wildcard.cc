#include "platform/wildcard.h"
#include "common/ascii_case.h"

#include <vector>

namespace platform {

namespace {

// Matches one part with "*" and "?" (iterative, with backtracking to the
// last star only, so it stays linear in practice).
bool matchPart(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || common::foldAscii(pattern[p]) == common::foldAscii(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void splitAtLastDot(std::string_view s, std::string_view& base, std::string_view& ext, bool& hasDot) {
  size_t dot = s.rfind('.');
  hasDot = dot != std::string_view::npos;
  base = hasDot ? s.substr(0, dot) : s;
  ext = hasDot ? s.substr(dot + 1) : std::string_view();
}

}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name) {
  std::string_view pBase, pExt, nBase, nExt;
  bool pDot, nDot;
  splitAtLastDot(pattern, pBase, pExt, pDot);
  splitAtLastDot(name, nBase, nExt, nDot);
  if (!pDot && nDot) return false;
  return matchPart(pBase, nBase) && matchPart(pExt, nExt);
}

bool lessIgnoreCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = common::foldAscii(a[i]), y = common::foldAscii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace platform
