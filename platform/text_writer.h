#pragma once
// Writes text the way DOS text mode does: every line feed becomes a carriage
// return and a line feed.

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

class DosTextWriter {
 public:
  explicit DosTextWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
  ~DosTextWriter();

  // Appends text, turning each "\n" into "\r\n".
  void write(std::string_view text);
  // Writes what is buffered and closes the file; false when writing failed.
  bool close();

 private:
  void flush();

  std::unique_ptr<OutputFile> file_;
  std::string pending_;
  bool failed_ = false;
};

}  // namespace platform
