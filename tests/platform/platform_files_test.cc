#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_text_reader.h"
#include "platform/posix/posix_platform.h"
#include "platform/text_writer.h"
#include "platform/wildcard.h"
#include "tests/support/fake_platform.h"
#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(platform::DosTextReader& reader) {
  std::string text;
  for (int c; (c = reader.get()) != platform::DosTextReader::END;) text += char(c);
  return text;
}

TEST(DosTextReader, DropsCarriageReturnsAndStopsAtCtrlZ) {
  testing_support::FakeFileSystem files;
  files.files["a.txt"] = std::string("one\r\ntwo\r\n") + char(26) + "after";
  platform::DosTextReader reader(files.openRead("a.txt"));
  EXPECT_EQ("one\ntwo\n", readAll(reader));
  EXPECT_EQ(platform::DosTextReader::END, reader.get());
}

TEST(DosTextReader, PositionsAreByteOffsets) {
  testing_support::FakeFileSystem files;
  files.files["a.txt"] = "ab\r\ncd\r\nef";
  platform::DosTextReader reader(files.openRead("a.txt"));
  for (int i = 0; i < 3; ++i) reader.get();  // a, b, \n (the CR is skipped)
  int64_t position = reader.tell();
  EXPECT_EQ(4, position);
  EXPECT_EQ("cd\nef", readAll(reader));
  platform::DosTextReader again(files.openRead("a.txt"));
  ASSERT_TRUE(again.seek(position));
  EXPECT_EQ("cd\nef", readAll(again));
}

TEST(DosTextWriter, WritesCrLfLineEnds) {
  testing_support::FakeFileSystem files;
  {
    platform::DosTextWriter writer(files.create("out.txt"));
    writer.write("a\nb\n");
    EXPECT_TRUE(writer.close());
  }
  EXPECT_EQ("a\r\nb\r\n", files.files["out.txt"]);
}

TEST(Wildcard, DosRulesWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.c64", "GAME.C64", true},  {"*.c64", "game.c64", true}, {"*.c64", "game.prg", false},
      {"*", "game", true},          {"*", "game.c64", false},    {"*.*", "game", true},
      {"*.*", "a.b", true},         {"g?me.*", "GAME.X", true},  {"g?me.*", "gme.x", false},
      {"game", "GAME", true},       {"game", "game.c64", false}, {"*.c*", "x.c64", true},
      {"a*b.x", "aXXb.x", true},    {"a*b.x", "aXXc.x", false},  {"*.tar", "a.b.tar", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(c.match, platform::matchesWildcard(c.pattern, c.name));
  }
}

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::makeScratchDir();
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
  platform::posix::PosixFileSystem files_;
};

TEST_F(PosixFiles, ReadsFindCaseInsensitiveMatchesPerComponent) {
  testing_support::writeFileBytes(dir_ / "Sub" / "Prog.Asm", "x");
  EXPECT_EQ("Sub/Prog.Asm", platform::posix::findExistingPath("sub\\PROG.asm"));
  EXPECT_NE(nullptr, files_.openRead("SUB/prog.ASM"));
  EXPECT_EQ(nullptr, files_.openRead("sub/missing.asm"));
  EXPECT_EQ(nullptr, files_.openRead("sub"));  // a directory is not a file to read
}

TEST_F(PosixFiles, WritesUseTheExactNameAndNulDiscards) {
  auto out = files_.create("Out.OBJ");
  ASSERT_NE(nullptr, out);
  EXPECT_TRUE(out->write("ab", 2));
  EXPECT_TRUE(out->close());
  EXPECT_TRUE(fs::exists(dir_ / "Out.OBJ"));
  auto nul = files_.create("nul.sym");
  ASSERT_NE(nullptr, nul);
  EXPECT_TRUE(nul->write("ab", 2));
  EXPECT_FALSE(fs::exists(dir_ / "nul.sym"));
  EXPECT_EQ(nullptr, files_.create("no/such/dir/x.obj"));
}

TEST_F(PosixFiles, WritingOverAFileLeavesOnlyTheNewBytes) {
  // Shorter, longer and empty contents over what was there.
  for (const std::string content : {"0123456789", "abc", "ABCDEFGHIJKLMNOP", "", "xy"}) {
    auto out = files_.create("over.obj");
    ASSERT_NE(nullptr, out);
    EXPECT_TRUE(out->write(content.data(), content.size()));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(content, testing_support::readFileBytes(dir_ / "over.obj"));
  }
  // A file that is never closed was not finished: the old one stays.
  { EXPECT_TRUE(files_.create("over.obj")->write("1", 1)); }
  EXPECT_EQ("xy", testing_support::readFileBytes(dir_ / "over.obj"));
}

// The names in dir other than those given, to find left-over new files.
std::vector<std::string> othersIn(const fs::path& dir, std::set<std::string> expected) {
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!expected.count(entry.path().filename().string())) others.push_back(entry.path().filename().string());
  }
  return others;
}

TEST_F(PosixFiles, AFileTakesItsNameOnlyWhenCompleteAndKeepsThePermissions) {
  testing_support::writeFileBytes(dir_ / "prog.obj", "old");
  fs::permissions(dir_ / "prog.obj", fs::perms(0640));
  auto out = files_.create("prog.obj");
  ASSERT_NE(nullptr, out);
  EXPECT_TRUE(out->write("new bytes", 9));
  // While it is written the old file is untouched.
  EXPECT_EQ("old", testing_support::readFileBytes(dir_ / "prog.obj"));
  EXPECT_TRUE(out->close());
  EXPECT_EQ("new bytes", testing_support::readFileBytes(dir_ / "prog.obj"));
  EXPECT_EQ(fs::perms(0640), fs::status(dir_ / "prog.obj").permissions() & fs::perms::mask);
  EXPECT_EQ(std::vector<std::string>{}, othersIn(dir_, {"prog.obj"}));
}

TEST_F(PosixFiles, AFailedWriteKeepsTheOldFileAndLeavesNoTrace) {
  testing_support::writeFileBytes(dir_ / "prog.obj", "old");
  // A file size limit of one block stands in for a full disk.
  const std::string big(5000, 'x');
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    platform::posix::PosixFileSystem files;
    auto out = files.create("prog.obj");
    bool wrote = out && out->write(big.data(), big.size());
    bool closed = out && out->close();
    _exit(out && !wrote && !closed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ("old", testing_support::readFileBytes(dir_ / "prog.obj"));
  EXPECT_EQ(std::vector<std::string>{}, othersIn(dir_, {"prog.obj"}));
}

TEST_F(PosixFiles, LinksFifosAndLockedFoldersAreWrittenThrough) {
  // A symbolic link stays a link; the file it points to gets the bytes.
  fs::create_directory(dir_ / "real");
  testing_support::writeFileBytes(dir_ / "real" / "target.obj", "old");
  fs::create_symlink("real/target.obj", dir_ / "link.obj");
  auto viaLink = files_.create("link.obj");
  ASSERT_NE(nullptr, viaLink);
  EXPECT_TRUE(viaLink->write("new", 3));
  EXPECT_TRUE(viaLink->close());
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.obj"));
  EXPECT_EQ("new", testing_support::readFileBytes(dir_ / "real" / "target.obj"));
  EXPECT_EQ(std::vector<std::string>{}, othersIn(dir_ / "real", {"target.obj"}));

  // A file with a second name: both names see the new bytes.
  testing_support::writeFileBytes(dir_ / "one.obj", "old contents");
  fs::create_hard_link(dir_ / "one.obj", dir_ / "two.obj");
  auto linked = files_.create("one.obj");
  ASSERT_NE(nullptr, linked);
  EXPECT_TRUE(linked->write("new", 3));
  EXPECT_TRUE(linked->close());
  EXPECT_EQ("new", testing_support::readFileBytes(dir_ / "two.obj"));

  // A FIFO is written to, not replaced.
  ASSERT_EQ(0, mkfifo((dir_ / "pipe").c_str(), 0600));
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    std::ifstream in(dir_ / "pipe", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    _exit(got == "through" ? 0 : 1);
  }
  auto fifo = files_.create("pipe");
  ASSERT_NE(nullptr, fifo);
  EXPECT_TRUE(fifo->write("through", 7));
  EXPECT_TRUE(fifo->close());
  int status = 0;
  ASSERT_EQ(reader, waitpid(reader, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));

  // In a folder where no new file can be made (as a user other than root),
  // an existing file that may be written is written in place.
  if (geteuid() != 0) {
    fs::create_directory(dir_ / "locked");
    testing_support::writeFileBytes(dir_ / "locked" / "prog.obj", "old contents");
    fs::permissions(dir_ / "locked", fs::perms(0555));
    auto inPlace = files_.create("locked/prog.obj");
    ASSERT_NE(nullptr, inPlace);
    EXPECT_TRUE(inPlace->write("new", 3));
    EXPECT_TRUE(inPlace->close());
    EXPECT_EQ("new", testing_support::readFileBytes(dir_ / "locked" / "prog.obj"));
    fs::permissions(dir_ / "locked", fs::perms(0755));
  }
}

TEST_F(PosixFiles, DirectorySearchListsOrdinaryVisibleFilesSorted) {
  testing_support::writeFileBytes(dir_ / "b.c64", "12");
  testing_support::writeFileBytes(dir_ / "A.C64", "1");
  testing_support::writeFileBytes(dir_ / ".hidden.c64", "1");
  testing_support::writeFileBytes(dir_ / "other.prg", "1");
  fs::create_directory(dir_ / "dir.c64");
  testing_support::writeFileBytes(dir_ / "Sub" / "x.c64", "123");
  auto found = files_.findFiles("*.C64");
  ASSERT_EQ(2u, found.size());
  EXPECT_EQ("A.C64", found[0].name);
  EXPECT_EQ("b.c64", found[1].name);
  EXPECT_EQ(2, found[1].size);
  auto inSub = files_.findFiles("sub\\*.c64");
  ASSERT_EQ(1u, inSub.size());
  EXPECT_EQ(3, inSub[0].size);
}

}  // namespace

namespace {

TEST(DosTextReader, LinesAcrossBufferEndsWithCarriageReturnsAndCtrlZ) {
  testing_support::FakeFileSystem files;
  // Long enough to cross the reader's buffer several times.
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(size_t(i % 7), 'x');
    expected.push_back(line);
    text += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r\r\n");
  }
  text += "last without end";
  files.files["a.txt"] = text;
  platform::DosTextReader reader(files.openRead("a.txt"));
  std::string line;
  for (const std::string& want : expected) {
    ASSERT_TRUE(reader.getLine(line));
    ASSERT_EQ(want, line);
  }
  EXPECT_FALSE(reader.getLine(line));
  EXPECT_EQ("last without end", line);

  files.files["z.txt"] = std::string("a\r\nb") + char(26) + "c\n";
  platform::DosTextReader z(files.openRead("z.txt"));
  EXPECT_TRUE(z.getLine(line));
  EXPECT_EQ("a", line);
  EXPECT_FALSE(z.getLine(line));
  EXPECT_EQ("b", line);
  EXPECT_FALSE(z.getLine(line));
  EXPECT_EQ("", line);
}

// Random texts of a few characters, carriage returns alone, in runs and
// before line feeds among them (some right at the ends of the reader's
// reads, some with one alone among many before line feeds): the lines are
// the text's lines without any carriage return, each one's position is its
// byte offset in the file (or that of a character after carriage returns it
// starts with), and seek goes back there.
TEST(DosTextReader, EveryCarriageReturnIsLeftOutWhereverItStands) {
  std::mt19937 random(6502);
  const char alphabet[] = {'a', 'b', '\r', '\r', '\n', ';'};
  for (int round = 0; round < 300; ++round) {
    std::string text(size_t(random() % 9000), 'a');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    if (round % 3 == 1) {
      // Every carriage return but one right before a line feed, the one
      // left out found after a long look.
      std::string crlf;
      for (const char c : text) {
        if (c == '\n') crlf += '\r';
        if (c != '\r') crlf += c;
      }
      text = crlf.insert(size_t(random()) % (crlf.size() + 1), 1, '\r');
    }
    // (The first read takes 4096 bytes, the next 8192.)
    for (const size_t at : {size_t(4095), size_t(12287)}) {
      if (round % 3 == 0 && at + 1 < text.size()) text.replace(at, 2, "\r\n");
    }
    std::vector<std::string> lines;
    std::vector<int64_t> starts{0};
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        lines.push_back(line);
        line.clear();
        starts.push_back(int64_t(i + 1));
      } else if (text[i] != '\r') {
        line += text[i];
      }
    }
    if (!line.empty()) lines.push_back(line);
    testing_support::FakeFileSystem files;
    files.files["a.txt"] = text;
    platform::DosTextReader reader(files.openRead("a.txt"));
    reader.hold(0);
    std::string_view got;
    std::vector<int64_t> told;
    for (size_t k = 0; k < lines.size(); ++k) {
      told.push_back(reader.tell());
      int64_t first = starts[k];
      while (size_t(first) < text.size() && text[size_t(first)] == '\r') ++first;
      ASSERT_TRUE(told[k] >= starts[k] && told[k] <= first) << "round " << round << ", line " << k;
      ASSERT_TRUE(reader.nextLine(got));
      ASSERT_EQ(lines[k], got) << "round " << round << ", line " << k;
    }
    ASSERT_FALSE(reader.nextLine(got));
    const size_t back = lines.empty() ? 0 : size_t(random() % lines.size());
    ASSERT_TRUE(reader.seek(told.empty() ? 0 : told[back]));
    for (size_t k = back; k < lines.size(); ++k) {
      ASSERT_TRUE(reader.nextLine(got));
      ASSERT_EQ(lines[k], got) << "round " << round << ", again from line " << back;
    }
  }
}

TEST(DosTextReader, GetLineAfterSeekAndAfterSingleCharacters) {
  testing_support::FakeFileSystem files;
  files.files["a.txt"] = "ab\r\ncd\r\nef\r\n";
  platform::DosTextReader reader(files.openRead("a.txt"));
  EXPECT_EQ('a', reader.get());
  EXPECT_EQ('b', reader.get());
  EXPECT_EQ('\n', reader.get());  // the carriage return is dropped
  std::string line;
  EXPECT_TRUE(reader.getLine(line));
  EXPECT_EQ("cd", line);
  ASSERT_TRUE(reader.seek(4));
  EXPECT_TRUE(reader.getLine(line));
  EXPECT_EQ("cd", line);
  EXPECT_EQ(8, reader.tell());
}

// A file in memory that counts how often it is repositioned.
class CountingFile : public platform::InputFile {
 public:
  CountingFile(const std::string& bytes, int& seeks) : bytes_(bytes), seeks_(seeks) {}
  size_t read(void* buffer, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool seek(int64_t offset) override {
    ++seeks_;
    if (offset < 0 || size_t(offset) > bytes_.size()) return false;
    at_ = size_t(offset);
    return true;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
  int& seeks_;
};

// Going back to a position tell() gave reads the lines from there again,
// from the text held in memory while it is held (the file is not
// repositioned), and from the file otherwise; either way as a reader that
// opens the file there gives them.
TEST(DosTextReader, GoingBackReadsTheSameLinesFromMemoryOrFromTheFile) {
  std::string text;
  uint32_t seed = 44;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  const std::vector<std::string> endings = {"\n", "\r\n", "\r\r\n", "\n\r", "\r"};
  while (text.size() < 400000) {
    text += std::string(next() % 90, char('a' + next() % 26)) + std::to_string(text.size());
    text += endings[next() % endings.size()];
  }
  text += char(26) + std::string("after the end\n");
  int seeks = 0;
  platform::DosTextReader whole(std::make_unique<CountingFile>(text, seeks));
  std::vector<int64_t> starts;
  std::vector<std::string> lines;
  for (std::string_view line;; lines.emplace_back(line)) {
    starts.push_back(whole.tell());
    if (!whole.nextLine(line)) break;
  }
  ASSERT_GT(lines.size(), 6000u);
  platform::DosTextReader reader(std::make_unique<CountingFile>(text, seeks));
  size_t at = 0;  // the line the reader is at
  for (int round = 0; round < 200; ++round) {
    // Back to a line read since the reader was told to hold the text from
    // where it was (across fills of its buffer), or without that to any line.
    const bool held = round % 2 == 0;
    size_t from = next() % lines.size();
    if (held) {
      reader.hold(starts[at]);
      const size_t mark = at;
      for (std::string_view line; at < std::min(lines.size(), mark + next() % 3000) && reader.nextLine(line); ++at) {
        ASSERT_EQ(lines[at], line);
      }
      from = mark + (at > mark ? next() % (at - mark) : 0);
    }
    const size_t to = std::min(lines.size(), from + next() % 3000);
    const int before = seeks;
    ASSERT_TRUE(reader.seek(starts[from]));
    if (held) {
      EXPECT_EQ(before, seeks) << "round " << round;
    }
    reader.release();
    at = from;
    for (std::string_view line; at < to && reader.nextLine(line); ++at) ASSERT_EQ(lines[at], line) << "line " << at;
    ASSERT_EQ(starts[at], reader.tell());
    platform::DosTextReader fresh(std::make_unique<CountingFile>(text, seeks));
    ASSERT_TRUE(fresh.seek(starts[at]));
    std::string_view line;
    if (at < lines.size()) {
      ASSERT_TRUE(fresh.nextLine(line));
      ASSERT_EQ(lines[at], line);
    } else {
      ASSERT_FALSE(fresh.nextLine(line));
    }
  }
}

// A reader suspended while it holds text (its file closed) goes on after
// resume with the file opened again: the text held is read again from
// memory, and what comes after the text read ahead from the new file, from
// the first byte the old one had not given.
TEST(DosTextReader, SuspendedReaderGoesOnWithTheFileOpenedAgain) {
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; text.size() < 300000; ++i) {
    lines.push_back(std::string(size_t(i % 70), 'x') + std::to_string(i));
    text += lines.back() + (i % 3 ? "\r\n" : "\n");
  }
  for (const size_t mark : {size_t(10), lines.size() - 5}) {
    SCOPED_TRACE(mark);
    int seeks = 0;
    platform::DosTextReader reader(std::make_unique<CountingFile>(text, seeks));
    std::string_view line;
    for (size_t i = 0; i < mark; ++i) ASSERT_TRUE(reader.nextLine(line));
    const int64_t held = reader.tell();
    reader.hold(held);
    for (size_t i = mark; i < mark + 3; ++i) ASSERT_TRUE(reader.nextLine(line));
    const int64_t position = reader.tell();
    reader.suspend();
    ASSERT_TRUE(reader.resume(std::make_unique<CountingFile>(text, seeks)));
    ASSERT_TRUE(reader.seek(held));
    EXPECT_LE(seeks, 1);
    for (size_t i = mark; i < lines.size(); ++i) {
      ASSERT_TRUE(reader.nextLine(line)) << i;
      ASSERT_EQ(lines[i], line);
    }
    EXPECT_FALSE(reader.nextLine(line));
    ASSERT_TRUE(reader.seek(position));
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(lines[mark + 3], line);
  }
}

}  // namespace
