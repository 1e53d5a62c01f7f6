#pragma once
// End-to-end cases: a built program run in a scratch directory on fixture
// files, with standard output, exit status and output files compared byte for
// byte.
//
// A case is a directory tests/golden/<program>/<case>/ holding
//   args              one command-line argument per line
//   stdin             (optional) what standard input delivers; otherwise empty
//   in/               (optional) files copied into the scratch directory
//   expected/stdout   the exact standard output; "Memory:<digits>" is masked
//                     to "Memory:#" on both sides
//   expected/status   (optional) the exit status, 0 when missing
//   expected/files/   (optional) files that must exist with exactly these bytes
//   expected/absent   (optional) names, one per line, that must not exist

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  std::string out;  // standard output
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

// Runs binary with args in directory cwd, standard input fed from stdinText,
// killed after timeoutSeconds.
[[nodiscard]] RunResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                                   const std::filesystem::path& cwd, const std::string& stdinText,
                                   int timeoutSeconds = 60);

// A new empty directory for one test.
[[nodiscard]] std::filesystem::path makeScratchDir();

// Masks the Memory figure of karvelo's statistics line.
[[nodiscard]] std::string maskMemory(const std::string& text);

// Reads a file's bytes (empty when it cannot be read).
[[nodiscard]] std::string readFileBytes(const std::filesystem::path& path);
// Writes bytes to a file, creating directories as needed.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The case directories of one program, sorted by name.
[[nodiscard]] std::vector<std::filesystem::path> goldenCases(const std::string& program);

// Runs one case with the given binary and checks it with gtest assertions.
void checkGoldenCase(const std::string& binary, const std::filesystem::path& caseDir);

}  // namespace testing_support
