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

// What the log holds after its last "apt-get install" line.
std::string afterInstalling(const std::string& log) {
  size_t at = log.rfind("apt-get install -y ");
  return at == std::string::npos ? log : log.substr(log.find('\n', at) + 1);
}

// What nproc says here, without its line end.
std::string processors() {
  std::string n = testing_support::runProgram("/usr/bin/nproc", {}, fs::temp_directory_path(), "").out;
  return n.substr(0, n.find('\n'));
}

// A scratch folder: bin/ holds the stand-ins and is the whole PATH, work/
// the folder the commands run in, with stand-ins for ./check and the built
// karvelo, the real .ci/run and the folders it enters. Each stand-in adds
// its name (after "sudo " when run through the sudo stand-in) and its
// arguments to log.txt. apt-get keeps what it installs in installed.txt,
// where dpkg finds it, and puts node and npm on the PATH with nodejs and npm.
class QuickStart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    const std::string log = (dir_ / "log.txt").string();
    const std::string bin = (dir_ / "bin").string();
    for (const char* name : {"cmake", "ctest"}) stub(dir_ / "bin" / name, logs(name));
    stub(dir_ / "npm", "echo \"npm $* (in ${PWD#" + (dir_ / "work").string() + "/})\" >> '" + log + "'\n");
    stub(dir_ / "node", "");
    stub(dir_ / "bin" / "apt-get", logs("apt-get") + "[ \"$1\" = install ] || exit 0\nfor p; do\n" +
                                       "  case $p in -*|install) continue;; esac\n" + "  echo \"$p\" >> '" +
                                       (dir_ / "installed.txt").string() + "'\n" +
                                       "  [ \"$p\" != nodejs ] || /bin/cp -p '" + (dir_ / "node").string() + "' '" +
                                       bin + "/'\n" + "  [ \"$p\" != npm ] || /bin/cp -p '" +
                                       (dir_ / "npm").string() + "' '" + bin + "/'\ndone\n");
    stub(dir_ / "bin" / "dpkg", "[ \"$1\" = -s ] && /bin/grep -qx \"$2\" '" + (dir_ / "installed.txt").string() +
                                    "' 2>/dev/null\n");
    for (const char* name : {"nproc", "dirname"}) {
      fs::create_symlink("/usr/bin/" + std::string(name), dir_ / "bin" / name);
    }
    stub(dir_ / "work" / "check", "echo check >> '" + log + "'\n");
    stub(dir_ / "work" / "build" / "bin" / "karvelo", "echo \"karvelo $*\" >> '" + log + "'\n");
    const std::string ci = readFileBytes(SOURCE / ".ci" / "run");
    writeFileBytes(dir_ / "work" / ".ci" / "run", ci);
    fs::permissions(dir_ / "work" / ".ci" / "run", fs::perms::owner_all);
    const std::regex enters("\\(cd ([^ )]+) ");
    for (auto it = std::sregex_iterator(ci.begin(), ci.end(), enters); it != std::sregex_iterator(); ++it) {
      fs::create_directories(dir_ / "work" / (*it)[1].str());
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string logs(const std::string& name) const {
    return "echo \"${VIA_SUDO:+sudo }" + name + " $*\" >> '" + (dir_ / "log.txt").string() + "'\n";
  }
  void stub(const fs::path& path, const std::string& body) {
    writeFileBytes(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  void addSudo() { stub(dir_ / "bin" / "sudo", "VIA_SUDO=1 exec \"$@\"\n"); }
  // A machine with nothing installed, or with NodeSource's package nodejs,
  // which brings its own npm.
  void freshMachine(bool withNode) {
    fs::remove(dir_ / "installed.txt");
    fs::remove(dir_ / "bin" / "node");
    fs::remove(dir_ / "bin" / "npm");
    if (withNode) {
      writeFileBytes(dir_ / "installed.txt", "nodejs\n");
      fs::copy_file(dir_ / "node", dir_ / "bin" / "node");
      fs::copy_file(dir_ / "npm", dir_ / "bin" / "npm");
    }
  }
  // The packages installed by now.
  std::set<std::string> packages() const {
    std::istringstream lines(readFileBytes(dir_ / "installed.txt"));
    std::set<std::string> found;
    for (std::string line; std::getline(lines, line);) found.insert(line);
    return found;
  }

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

TEST_F(QuickStart, TheCommandsWorkAsRootWithoutSudoAndThroughSudo) {
  const std::vector<std::string> commands = quickStartCommands();
  ASSERT_EQ(2u, commands.size());
  for (bool sudo : {false, true}) {
    SCOPED_TRACE(sudo ? "a user with sudo" : "root without sudo");
    if (sudo) addSudo();
    const std::string as = sudo ? "sudo " : "";
    freshMachine(false);
    std::string log = run(commands[0]);
    EXPECT_TRUE(log.starts_with(as + "apt-get update\n" + as + "apt-get install -y ")) << log;
    EXPECT_NE(std::string::npos, log.find("\ncmake --build build -j" + processors() + "\n")) << log;
    EXPECT_TRUE(log.ends_with("\nkarvelo examples/border.asm border.prg\n")) << log;

    freshMachine(false);
    log = run(commands[1]);
    EXPECT_TRUE(log.starts_with(as + "apt-get update\n" + as + "apt-get install -y ")) << log;
    EXPECT_EQ(1u, installed(log).count("npm"));
    EXPECT_NE(std::string::npos, log.find("\nnpm ci ")) << log;
    EXPECT_TRUE(log.ends_with("\ncheck\n")) << log;
  }
}

// On a machine that lacks everything and on one with a Node.js of its own,
// CI installs what the test command installs and then does what it does.
TEST_F(QuickStart, CiDoesWhatTheTestCommandDoes) {
  const std::vector<std::string> commands = quickStartCommands();
  ASSERT_EQ(2u, commands.size());
  for (bool withNode : {false, true}) {
    SCOPED_TRACE(withNode ? "a Node.js of its own" : "nothing installed");
    freshMachine(withNode);
    const std::string readme = run(commands[1]);
    const std::set<std::string> byReadme = packages();
    freshMachine(withNode);
    const std::string ci = run("./.ci/run");
    EXPECT_TRUE(ci.starts_with("apt-get update\napt-get install -y ")) << ci;
    EXPECT_EQ(byReadme, packages());
    EXPECT_EQ(withNode ? 0u : 1u, installed(ci).count("npm"));
    EXPECT_EQ(afterInstalling(readme), afterInstalling(ci));
    EXPECT_TRUE(ci.ends_with("\ncheck\n")) << ci;
  }
  // The first command's packages are part of the test command's.
  freshMachine(false);
  const std::set<std::string> build = installed(run(commands[0]));
  freshMachine(false);
  const std::set<std::string> all = installed(run(commands[1]));
  EXPECT_TRUE(std::includes(all.begin(), all.end(), build.begin(), build.end()));
}

// ./check builds and tests three times and runs the fuzz targets; every ctest run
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
  EXPECT_NE(std::string::npos, log.find("ctest --test-dir build-nosse --output-on-failure -j " + jobs +
                                        " KARVELO_ALL_TOOLS=1\n"))
      << log;
  EXPECT_TRUE(log.ends_with("fuzz/run 60\n")) << log;
}

}  // namespace
