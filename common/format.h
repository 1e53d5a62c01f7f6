#pragma once
// printf-style formatting into std::string and std::ostream, with the format
// strings checked by the compiler.

#include <cstdarg>
#include <ostream>
#include <string>

namespace common {

// Formats like snprintf and returns the text.
[[nodiscard]] std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The va_list form of format.
[[nodiscard]] std::string formatV(const char* fmt, va_list args);

// Formats like printf and writes the text to out.
void print(std::ostream& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace common
