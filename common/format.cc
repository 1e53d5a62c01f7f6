#include "common/format.h"

#include <cstdio>

namespace common {

std::string formatV(const char* fmt, va_list args) {
  char small[256];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (needed < 0) return {};
  if (size_t(needed) < sizeof small) return std::string(small, size_t(needed));
  std::string text(size_t(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), fmt, args);
  text.resize(size_t(needed));
  return text;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatV(fmt, args);
  va_end(args);
  return text;
}

void print(std::ostream& out, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatV(fmt, args);
  va_end(args);
  out.write(text.data(), std::streamsize(text.size()));
}

}  // namespace common
