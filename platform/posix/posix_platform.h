#pragma once
// The Linux implementation of the platform interfaces.

#include <cstdio>
#include <string>

#include "common/text_output.h"
#include "platform/platform.h"

namespace platform::posix {

// Maps a DOS-style name to a Linux path: "\" becomes "/", and the device NUL
// becomes /dev/null.
[[nodiscard]] std::string toHostPath(const std::string& name);

// Finds an existing path for a file to read: the exact name when it exists,
// otherwise a case-insensitive match of each component. Returns the mapped
// name unchanged when nothing matches.
[[nodiscard]] std::string findExistingPath(const std::string& name);

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  std::unique_ptr<OutputFile> create(const std::string& name) override;
  std::vector<FoundFile> findFiles(const std::string& pattern) override;
};

// Keys and lines from standard input. Before it reads, the console flushes
// standard output so that a prompt is seen.
class PosixConsole : public Console {
 public:
  int readKey() override;
  std::optional<std::string> readLine() override;
};

// Runs command lines through /bin/sh -c after flushing standard output, so
// that the command's output comes after what was printed before it.
class PosixCommandRunner : public CommandRunner {
 public:
  void run(const std::string& commandLine) override;
};

// Standard output, through the C library's buffer (where std::cout writes
// too).
class StandardOutput : public common::TextOutput {
 public:
  void write(const char* data, size_t size) override { std::fwrite(data, 1, size, stdout); }
  using TextOutput::write;
  void flush() override { std::fflush(stdout); }
};

class PosixSystemInfo : public SystemInfo {
 public:
  int64_t freeMemory() override;
};

// All four, for a program's main(), with standard output.
class PosixPlatform {
 public:
  // A standard stream that is closed when the program starts is opened on
  // the null device for reading, so that no file the program opens takes
  // its place and writes to it still fail.
  PosixPlatform();
  Platform platform() { return Platform{files_, console_, commands_, system_}; }
  common::TextOutput& output() { return output_; }
  // Flushes standard output; true when anything written to it was lost (a
  // full disk, a closed stream).
  [[nodiscard]] bool standardOutputLost();

 private:
  StandardOutput output_;
  PosixFileSystem files_;
  PosixConsole console_;
  PosixCommandRunner commands_;
  PosixSystemInfo system_;
};

}  // namespace platform::posix
