#pragma once
// What the three programs need from the system around them. Everything the
// programs do with files, the console, commands and memory goes through these
// interfaces; platform/posix/ implements them for Linux and the tests replace
// them with in-memory fakes.
//
// File names are DOS-style: "\" and "/" both separate components, the device
// NUL (in any case, with or without an extension) is the null device, and a
// file to read that does not exist under its exact name is found by a
// case-insensitive match of each component.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A file opened for reading in binary mode.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to size bytes into buffer; returns how many were read (0 at the
  // end of the file or on a read error).
  virtual size_t read(void* buffer, size_t size) = 0;
  // Moves the read position to offset bytes from the start; false on failure.
  virtual bool seek(int64_t offset) = 0;
};

// A file created for writing in binary mode. An ordinary file takes its
// name only when close() succeeds: until then an older file of that name
// keeps its bytes, and a file whose writing failed, or that is destroyed
// without close(), leaves no trace.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes size bytes; false when not all of them could be written (then
  // every later write and close() fail too).
  virtual bool write(const void* data, size_t size) = 0;
  // Completes and closes the file; false when anything written was lost or
  // the file could not take its name.
  virtual bool close() = 0;
};

// One entry found by a directory search.
struct FoundFile {
  std::string name;  // the name as stored in the directory (no directory part)
  int64_t size = 0;  // length in bytes
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an ordinary file for reading; null when it cannot be opened.
  virtual std::unique_ptr<InputFile> openRead(const std::string& name) = 0;
  // Creates a file for writing under exactly this name, to replace any file
  // of that name when it is closed; null when it cannot be created.
  virtual std::unique_ptr<OutputFile> create(const std::string& name) = 0;
  // Directory search: the ordinary, non-hidden files that match the DOS
  // wildcard pattern (which may have a directory part), sorted by name
  // without regard to case.
  virtual std::vector<FoundFile> findFiles(const std::string& pattern) = 0;
};

// The person at the console.
class Console {
 public:
  virtual ~Console() = default;
  // One key without echo; an extended key arrives as 0 followed by a second
  // code. Returns -1 at the end of input.
  virtual int readKey() = 0;
  // One line of standard input including its line feed when one was read;
  // nothing at the end of input.
  virtual std::optional<std::string> readLine() = 0;
};

// The command interpreter.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // Runs a command line and waits for it; its status is not reported.
  virtual void run(const std::string& commandLine) = 0;
};

// Facts about the machine.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // Free memory in bytes, as the system reports it.
  virtual int64_t freeMemory() = 0;
};

// The pieces a program run is given.
struct Platform {
  FileSystem& files;
  Console& console;
  CommandRunner& commands;
  SystemInfo& system;
};

// Reads a whole file into memory; nothing when it cannot be opened.
[[nodiscard]] std::optional<std::string> readWholeFile(FileSystem& files, const std::string& name);

// Zeroed memory from the system (nullptr when refused), for a large block of
// which a run may write little: only the pages written take memory.
[[nodiscard]] void* allocateZeroed(size_t size);
void releaseZeroed(void* memory, size_t size);

// The memory of a growing table. A block of 2 MB or more is mapped by the
// system, aligned to and rounded up to 2 MB, with large pages asked for: a
// table of megabytes would otherwise take a page fault for each 4 KB it
// fills and an address translation miss on most lookups. A smaller block
// comes from malloc. resizeBlock takes the block of oldBytes (null and 0 for
// none) to one of at least bytes, which it sets to the size given, and keeps
// the contents; null when there is no memory, the old block then kept.
[[nodiscard]] void* resizeBlock(void* block, size_t oldBytes, size_t& bytes);
// Frees a block of the size resizeBlock gave it.
void releaseBlock(void* block, size_t bytes);

}  // namespace platform
