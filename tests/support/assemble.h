#pragma once
// In-process assembly for tests: runs karvelo's entry point on a source held
// in an in-memory file system and returns what it printed and wrote.

#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"

namespace testing_support {

struct AssembleResult {
  std::string out;     // standard output, Memory figure masked to "Memory:#"
  int status = -1;     // exit status
  std::string object;  // bytes of prog.OBJ (or prog.200 with -c)
  std::map<std::string, std::string> files;  // every file afterwards
};

// Assembles source as "prog.asm" with the given options before the file name
// (for example {"-c"}). extraFiles are placed in the file system first;
// keys and input feed ASK and QUERY.
[[nodiscard]] AssembleResult assemble(const std::string& source, const std::vector<std::string>& options = {},
                                      const std::map<std::string, std::string>& extraFiles = {},
                                      const std::string& keys = "", const std::string& input = "");

// Runs karvelo's entry point with these arguments on a prepared fake platform.
[[nodiscard]] AssembleResult runKarvelo(FakePlatform& fake, const std::vector<std::string>& args);

// Bytes as "A9 10 60" for readable comparisons.
[[nodiscard]] std::string hexBytes(const std::string& bytes);

// The statistics line for an object file of bytes bytes (Memory masked).
[[nodiscard]] std::string stats(long bytes, long exec = 512);

// An error block ("***") or a warning block ("+++") as the assembler prints it.
[[nodiscard]] std::string errorBlock(const std::string& line, const std::string& message, int lineNumber,
                                     int location = 512, const std::string& file = "prog.ASM");
[[nodiscard]] std::string warningBlock(const std::string& line, const std::string& message, int lineNumber,
                                       int location = 512, const std::string& file = "prog.ASM");

// The error count line: "1 ERROR WAS REPORTED" or "n ERRORS WERE REPORTED".
[[nodiscard]] std::string errors(int count);

// A source that assembles without errors into exactly these bytes.
struct ByteCase {
  const char* what;
  const char* source;
  const char* bytes;  // as hexBytes shows them
};
void expectBytes(const ByteCase& c);

}  // namespace testing_support
