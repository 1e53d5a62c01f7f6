// The README's two quick-start commands and the scripts behind them, run
// with stand-ins for apt-get, sudo, npm, cmake, ctest and the steps they
// start, which write what they were asked to do to a log: as root on a
// machine without sudo and as a user with sudo, the commands fetch the
// package lists, install, and build with as many jobs as processors; .ci/run
// has the effect of the test command; ./check requires every outside program.

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

const fs::path SOURCE = fs::path(SOURCE_DIR);

// The indented command lines under "## Quick start".
std::vector<std::string> quickStartCommands() {
  std::string readme = readFileBytes(SOURCE / "README.md");
  size_t start = readme.find("## Quick start");
  size_t end = readme.find("\n## ", start + 1);
  std::istringstream section(readme.substr(start, end - start));
  std::vector<std::string> commands;
  std::string line;
  while (std::getline(section, line)) {
    if (line.starts_with("    ")) commands.push_back(line.substr(4));
  }
  return commands;
}

// The packages an "apt-get install" line of the log names.
std::set<std::string> installed(const std::string& log) {
  std::set<std::string> packages;
  std::smatch m;
  std::string rest = log;
  const std::regex install("apt-get install -y ([^\\n]*)\\n");
  while (std::regex_search(rest, m, install)) {
    std::istringstream words(m[1].str());
    std::string word;
    while (words >> word) packages.insert(word);
    rest = m.suffix();
  }
  return packages;
}

// A scratch folder with the stand-ins in bin/. Each stand-in adds its name
// (after "sudo " when run through the sudo stand-in) and its arguments to
// log.txt; dpkg finds no package; apt-get puts the npm stand-in in place
// when it is asked to install npm; the programs the commands need besides
// are linked in.
class QuickStart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    const std::string log = (dir_ / "log.txt").string();
    for (const char* name : {"npm", "cmake", "ctest"}) {
      stub(dir_ / name, "echo \"${VIA_SUDO:+sudo }" + std::string(name) + " $*\" >> '" + log + "'\n");
    }
    fs::create_directories(dir_ / "bin");
    fs::copy_file(dir_ / "cmake", dir_ / "bin" / "cmake");
    fs::copy_file(dir_ / "ctest", dir_ / "bin" / "ctest");
    stub(dir_ / "bin" / "apt-get", "echo \"${VIA_SUDO:+sudo }apt-get $*\" >> '" + log +
                                       "'\n"
                                       "for p; do [ \"$p\" != npm ] || /bin/cp -p '" +
                                       (dir_ / "npm").string() + "' '" + (dir_ / "bin").string() + "/'; done\n");
    stub(dir_ / "bin" / "dpkg", "exit 1\n");  // no package is installed
    for (const char* name : {"nproc", "dirname"}) {
      fs::create_symlink("/usr/bin/" + std::string(name), dir_ / "bin" / name);
    }
    // The steps the commands start, in the folder they are run from.
    stub(dir_ / "work" / "check", "echo check >> '" + log + "'\n");
    stub(dir_ / "work" / "build" / "bin" / "karvelo", "echo \"karvelo $*\" >> '" + log + "'\n");
    fs::create_directories(dir_ / "work" / "editors" / "vscode");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void stub(const fs::path& path, const std::string& body) {
    writeFileBytes(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  void addSudo() { stub(dir_ / "bin" / "sudo", "VIA_SUDO=1 exec \"$@\"\n"); }
  // An npm already there, as NodeSource's Node.js brings it.
  void addNpm() { fs::copy_file(dir_ / "npm", dir_ / "bin" / "npm", fs::copy_options::overwrite_existing); }
  void removeNpm() { fs::remove(dir_ / "bin" / "npm"); }

  // Runs a command line in work/ with only the stand-ins on PATH; returns
  // the log.
  std::string run(const std::string& command) {
    fs::remove(dir_ / "log.txt");
    auto r = testing_support::runProgram(
        "/bin/sh", {"-c", "unset KARVELO_ALL_TOOLS; PATH='" + (dir_ / "bin").string() + "'; " + command},
        dir_ / "work", "");
    EXPECT_EQ(0, r.status) << command << "\n" << r.out;
    return readFileBytes(dir_ / "log.txt");
  }

  fs::path dir_;
};

// What nproc says here, without its line end.
std::string processors() {
  std::string n = testing_support::runProgram("/usr/bin/nproc", {}, fs::temp_directory_path(), "").out;
  return n.substr(0, n.find('\n'));
}

TEST_F(QuickStart, TheCommandsWorkAsRootWithoutSudoAndThroughSudo) {
  const std::vector<std::string> commands = quickStartCommands();
  ASSERT_EQ(2u, commands.size());
  for (bool sudo : {false, true}) {
    SCOPED_TRACE(sudo ? "a user with sudo" : "root without sudo");
    if (sudo) addSudo();
    const std::string as = sudo ? "sudo " : "";
    std::string log = run(commands[0]);
    EXPECT_TRUE(log.starts_with(as + "apt-get update\n" + as + "apt-get install -y ")) << log;
    EXPECT_NE(std::string::npos, log.find("\ncmake --build build -j" + processors() + "\n")) << log;
    EXPECT_TRUE(log.ends_with("\nkarvelo examples/border.asm border.prg\n")) << log;

    log = run(commands[1]);
    EXPECT_TRUE(log.starts_with(as + "apt-get update\n" + as + "apt-get install -y ")) << log;
    EXPECT_TRUE(log.ends_with("\nnpm ci --ignore-scripts --no-audit --no-fund\ncheck\n")) << log;
  }
}

// What CI installs is what the test command installs, on a machine that
// lacks all of it and on one whose npm is already there, and CI then does
// what the command does.
TEST_F(QuickStart, CiDoesWhatTheTestCommandDoes) {
  const std::vector<std::string> commands = quickStartCommands();
  ASSERT_EQ(2u, commands.size());
  fs::create_directories(dir_ / "work" / ".ci");
  fs::copy_file(SOURCE / ".ci" / "run", dir_ / "work" / ".ci" / "run");
  for (bool npm : {false, true}) {
    SCOPED_TRACE(npm ? "npm already there" : "nothing installed");
    if (npm) addNpm();
    const std::string readmeLog = run(commands[1]);
    if (!npm) removeNpm();
    const std::string ciLog = run("./.ci/run");
    EXPECT_EQ(installed(readmeLog), installed(ciLog));
    EXPECT_EQ(!npm, installed(ciLog).count("npm") == 1);
    EXPECT_TRUE(ciLog.starts_with("apt-get update\napt-get install -y ")) << ciLog;
    EXPECT_TRUE(ciLog.ends_with("\nnpm ci --ignore-scripts --no-audit --no-fund\ncheck\n")) << ciLog;
  }
  // The first command's packages are part of the test command's.
  const std::set<std::string> build = installed(run(commands[0]));
  const std::set<std::string> all = installed(run(commands[1]));
  EXPECT_TRUE(std::includes(all.begin(), all.end(), build.begin(), build.end()));
}

// ./check builds and tests twice and runs the fuzz targets; every ctest run
// requires the outside programs.
TEST_F(QuickStart, CheckRequiresEveryOutsideProgram) {
  fs::copy_file(SOURCE / "check", dir_ / "work" / "check", fs::copy_options::overwrite_existing);
  stub(dir_ / "work" / "fuzz" / "run", "echo \"fuzz/run $*\" >> '" + (dir_ / "log.txt").string() + "'\n");
  stub(dir_ / "bin" / "ctest",
       "echo \"ctest $* KARVELO_ALL_TOOLS=$KARVELO_ALL_TOOLS\" >> '" + (dir_ / "log.txt").string() + "'\n");
  const std::string log = run("./check");
  const std::string jobs = processors();
  EXPECT_NE(std::string::npos, log.find("ctest --test-dir build --output-on-failure -j " + jobs +
                                        " KARVELO_ALL_TOOLS=1\n"))
      << log;
  EXPECT_NE(std::string::npos, log.find("ctest --test-dir build-sanitize --output-on-failure -j " + jobs +
                                        " KARVELO_ALL_TOOLS=1\n"))
      << log;
  EXPECT_TRUE(log.ends_with("fuzz/run 60\n")) << log;
}

}  // namespace
