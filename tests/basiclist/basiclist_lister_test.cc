// The lister run on an in-memory file system: unreadable files, drive and
// directory parts, names that differ only in case, exhausted memory, and
// programs of any bytes.

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <set>
#include <sstream>

#include "basiclist/lister.h"
#include "basiclist/path_parts.h"
#include "basiclist/program_decoder.h"
#include "tests/support/fake_platform.h"

namespace {

using testing_support::FakeCommandRunner;
using testing_support::FakeConsole;
using testing_support::FakeFileSystem;
using testing_support::FakeSystemInfo;

// A file system where some files are found by the search but cannot be
// opened, and where searching for "huge*" runs out of memory.
class TroubledFileSystem : public FakeFileSystem {
 public:
  std::set<std::string> locked;
  std::unique_ptr<platform::InputFile> openRead(const std::string& name) override {
    if (locked.count(name)) return nullptr;
    return FakeFileSystem::openRead(name);
  }
  std::vector<platform::FoundFile> findFiles(const std::string& pattern) override {
    if (pattern.rfind("huge", 0) == 0) throw std::bad_alloc();
    return FakeFileSystem::findFiles(pattern);
  }
};

struct ListerRun {
  std::string out;
  int status;
};

struct ListerTest : ::testing::Test {
  TroubledFileSystem files;
  FakeConsole console;
  FakeCommandRunner commands;
  FakeSystemInfo system;

  ListerRun run(const std::vector<std::string>& args) {
    std::ostringstream out;
    int status = pembrix::pembrixMain(args, out, platform::Platform{files, console, commands, system});
    return {out.str(), status};
  }
};

// A one-line program: line 10 holding text.
std::string program(const std::string& text) { return std::string("\x01\x08\x0A\x00", 4) + text + std::string(3, '\0'); }

TEST_F(ListerTest, UnreadableFileIsReportedAndTheNextFollows) {
  files.files["a.c64"] = program("A");
  files.files["locked.c64"] = program("L");
  files.files["z.c64"] = program("Z");
  files.locked.insert("locked.c64");
  ListerRun r = run({"*.c64"});
  EXPECT_EQ(r.out,
            "\nFILE: A.C64\n10 A\n"
            "\nFILE: LOCKED.C64\n*** Cannot read file locked.c64 ***\n"
            "\nFILE: Z.C64\n10 Z\n");
  // Everything else is listed, and the run fails.
  EXPECT_EQ(r.status, 1);
}

TEST_F(ListerTest, DriveTextStaysInThePath) {
  files.files["C:sub/game.c64"] = program("G");
  files.files["c:top.c64"] = program("T");
  ListerRun r = run({"C:sub/*.c64", "c:*.c64", "C:SUB\\G*.*"});
  EXPECT_EQ(r.out,
            "\nFILE: C:SUB/GAME.C64\n10 G\n"
            "\nFILE: C:TOP.C64\n10 T\n"
            "\nFILE: C:SUB\\GAME.C64\n10 G\n");
}

TEST_F(ListerTest, FileIsOpenedUnderTheNameFoundNotTheCapitalisedOne) {
  files.files["DEMO.C64"] = program("UPPER");
  files.files["demo.c64"] = program("LOWER");
  ListerRun r = run({"*.c64"});
  EXPECT_EQ(r.out, "\nFILE: DEMO.C64\n10 UPPER\n\nFILE: DEMO.C64\n10 LOWER\n");
}

TEST_F(ListerTest, ExhaustedMemoryForTheFileListEndsTheRun) {
  files.files["a.c64"] = program("A");
  ListerRun r = run({"a.c64", "huge*.c64", "a.c64"});
  EXPECT_EQ(r.out, "\nFILE: A.C64\n10 A\n*** Not enough memory for file list\n");
  EXPECT_EQ(r.status, 1);
}

TEST(PathParts, SplitsTheDosWay) {
  struct Case {
    const char* filespec;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"*.c64", "", "", "*", ".c64"},
      {"a:..\\progs\\*.c64", "a:", "..\\progs\\", "*", ".c64"},
      {"sub/deep\\x", "", "sub/deep\\", "x", ""},
      {"C:game.prg", "C:", "", "game", ".prg"},
      {"1:x.y.z", "", "", "1:x.y", ".z"},
      {"dir/", "", "dir/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filespec);
    pembrix::PathParts p = pembrix::splitPath(c.filespec);
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(p.directory, c.directory);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.extension, c.extension);
  }
  EXPECT_EQ(pembrix::dropLeadingBlanks(" \t a b"), "a b");
  EXPECT_EQ(pembrix::pathPrefix(pembrix::splitPath("C:x.c64")), "");
  EXPECT_EQ(pembrix::pathPrefix(pembrix::splitPath("C:d/x.c64")), "C:d/");
}

// True when bytes hold a whole program: lines with their link, number and
// zero byte, up to a zero link.
bool isCompleteProgram(const std::string& bytes) {
  size_t pos = 0;
  for (;;) {
    if (pos + 2 > bytes.size()) return false;
    if (bytes[pos] == 0 && bytes[pos + 1] == 0) return true;
    if (pos + 4 > bytes.size()) return false;
    size_t end = bytes.find('\0', pos + 4);
    if (end == std::string::npos) return false;
    pos = end + 1;
  }
}

// Programs of random bytes: each listing ends at the zero link or with the
// premature-end report, whichever the bytes call for, and nothing is read out
// of bounds.
TEST(ListProgram, AnyBytesEndCleanly) {
  std::mt19937 random(1991);
  const std::string_view premature = pembrix::PREMATURE_END_TEXT;
  for (int round = 0; round < 500; ++round) {
    std::string bytes(random() % 60, '\0');
    for (char& b : bytes) b = char(random() % 3 == 0 ? 0 : random() % 256);
    FakeFileSystem fs;
    fs.files["p"] = bytes;
    std::ostringstream out;
    pembrix::listProgramFile(fs, "p", out);
    std::string text = out.str();
    bool reported = text.size() >= premature.size() &&
                    text.compare(text.size() - premature.size(), std::string::npos, premature) == 0;
    EXPECT_EQ(reported, !isCompleteProgram(bytes)) << "round " << round;
  }
}

}  // namespace
