#pragma once
// Where a run's text goes: not a std::ostream, which brings the library's whole
// locale support into a program (a megabyte of code, most touched at start).

#include <cstddef>
#include <string_view>

namespace common {

class TextOutput {
 public:
  virtual void write(const char* data, size_t size) = 0;
  // Passes on what is held back (before a question or a command).
  virtual void flush() {}
  void write(std::string_view text) { write(text.data(), text.size()); }

 protected:
  ~TextOutput() = default;
};

}  // namespace common
