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
// Every file the run leaves in the scratch directory must have its reference
// in expected/files/, unless it is one of in/ left as it was. A program's
// folder that is missing or holds no case fails the suite.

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

// The folder of one program's cases, tests/golden/<program>.
[[nodiscard]] std::filesystem::path goldenFolder(const std::string& program);

// The case directories in a program's folder, sorted by name (none when the
// folder is missing).
[[nodiscard]] std::vector<std::filesystem::path> goldenCases(const std::filesystem::path& folder);

// Fails the current test when the folder is missing or holds no case.
void checkGoldenFolder(const std::filesystem::path& folder);

// Runs one case with the given binary and checks it with gtest assertions.
void checkGoldenCase(const std::string& binary, const std::filesystem::path& caseDir);

}  // namespace testing_support
