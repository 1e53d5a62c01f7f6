#include "tests/support/golden_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace testing_support {

RunResult runProgram(const std::string& binary, const std::vector<std::string>& args, const fs::path& cwd,
                     const std::string& stdinText, int timeoutSeconds) {
  RunResult result;
  fs::path inputFile = cwd / ".stdin";
  {
    std::ofstream in(inputFile, std::ios::binary);
    in << stdinText;
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    int in = ::open(inputFile.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(pipeFds[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::alarm(unsigned(timeoutSeconds));
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, size_t(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  fs::remove(inputFile);
  return result;
}

fs::path makeScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "karvelo-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  char* made = ::mkdtemp(buffer.data());
  return made ? fs::path(made) : fs::path();
}

std::string maskMemory(const std::string& text) {
  static const std::regex memory("Memory:-?[0-9]+");
  return std::regex_replace(text, memory, "Memory:#");
}

std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

void writeFileBytes(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

fs::path goldenFolder(const std::string& program) { return fs::path(SOURCE_DIR) / "tests" / "golden" / program; }

std::vector<fs::path> goldenCases(const fs::path& folder) {
  std::vector<fs::path> cases;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return cases;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory()) cases.push_back(entry.path());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

void checkGoldenFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    ADD_FAILURE() << "the folder of golden cases " << folder << " is missing";
  } else if (goldenCases(folder).empty()) {
    ADD_FAILURE() << "the folder of golden cases " << folder << " holds no case";
  }
}

namespace {

std::vector<std::string> readLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(readFileBytes(path));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

void checkGoldenCase(const std::string& binary, const fs::path& caseDir) {
  fs::path scratch = makeScratchDir();
  ASSERT_FALSE(scratch.empty());
  if (fs::exists(caseDir / "in")) {
    fs::copy(caseDir / "in", scratch, fs::copy_options::recursive);
  }
  std::string stdinText = fs::exists(caseDir / "stdin") ? readFileBytes(caseDir / "stdin") : "";
  RunResult run = runProgram(binary, readLines(caseDir / "args"), scratch, stdinText);

  fs::path expected = caseDir / "expected";
  EXPECT_EQ(maskMemory(readFileBytes(expected / "stdout")), maskMemory(run.out)) << "standard output";
  int status = 0;
  if (fs::exists(expected / "status")) status = std::atoi(readFileBytes(expected / "status").c_str());
  EXPECT_EQ(status, run.status) << "exit status";
  if (fs::exists(expected / "files")) {
    for (const auto& entry : fs::recursive_directory_iterator(expected / "files")) {
      if (!entry.is_regular_file()) continue;
      fs::path relative = fs::relative(entry.path(), expected / "files");
      ASSERT_TRUE(fs::exists(scratch / relative)) << "missing output file " << relative;
      EXPECT_EQ(readFileBytes(entry.path()), readFileBytes(scratch / relative)) << "file " << relative;
    }
  }
  // Whatever else the run left must be an input it did not change.
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (entry.is_directory()) continue;
    fs::path relative = fs::relative(entry.path(), scratch);
    if (fs::exists(expected / "files" / relative)) continue;
    fs::path input = caseDir / "in" / relative;
    bool unchanged = fs::is_regular_file(input) && entry.is_regular_file() &&
                     readFileBytes(input) == readFileBytes(entry.path());
    EXPECT_TRUE(unchanged) << "output file " << relative << " has no reference in expected/files";
  }
  if (fs::exists(expected / "absent")) {
    for (const std::string& name : readLines(expected / "absent")) {
      if (!name.empty()) {
        EXPECT_FALSE(fs::exists(scratch / name)) << "unexpected file " << name;
      }
    }
  }
  fs::remove_all(scratch);
}

}  // namespace testing_support
