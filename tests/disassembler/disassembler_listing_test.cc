// Listings that are too large or too special for golden files: the label
// limit, files that reach 64 KiB past their start, reads across the input
// buffer, a file the directory search does not show, a listing that cannot
// be written, and the numbers of the command line.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "disassembler/run.h"
#include "tests/support/fake_platform.h"

namespace {

using testing_support::FakeFileSystem;
using testing_support::FakePlatform;

struct Result {
  std::string out;      // standard output
  int status = -1;      // exit status
  std::string listing;  // out.ASM after its header, CR LF turned into LF
};

// Disassembles bytes as in.C64 into out.ASM with the further arguments after
// the two file names.
Result disassembleBytes(FakePlatform& fake, const std::string& bytes, const std::vector<std::string>& more) {
  fake.files.files["in.C64"] = bytes;
  std::vector<std::string> args = {"in", "out"};
  args.insert(args.end(), more.begin(), more.end());
  std::ostringstream out;
  Result result;
  result.status = delovan::delovanMain(args, out, fake.platform());
  result.out = out.str();
  auto file = fake.files.files.find("out.ASM");
  if (file == fake.files.files.end()) return result;
  const std::string& text = file->second;
  // The header ends with the ORG line and an empty line.
  size_t body = text.find("\r\n\r\n", text.find("\tORG\t"));
  for (size_t i = body == std::string::npos ? text.size() : body + 4; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result.listing += text[i];
  }
  return result;
}

Result disassembleBytes(const std::string& bytes, const std::vector<std::string>& more) {
  FakePlatform fake;
  return disassembleBytes(fake, bytes, more);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string hex(unsigned value) {
  std::ostringstream out;
  out << std::hex << value;
  return out.str();
}

TEST(Listing, GivesAtMost8000Labels) {
  // 8005 jumps at $0200, each to itself: the first 8000 are LAB0 to LAB7999,
  // the rest keep their targets as numbers.
  constexpr unsigned START = 0x200, COUNT = 8005;
  std::string bytes;
  for (unsigned i = 0; i < COUNT; ++i) {
    unsigned target = START + 3 * i;
    bytes += {char(0x4C), char(target & 0xFF), char(target >> 8)};
  }
  Result r = disassembleBytes(bytes, {std::to_string(START)});
  ASSERT_EQ(0, r.status) << r.out;
  std::vector<std::string> lines = splitLines(r.listing);
  ASSERT_EQ(COUNT, lines.size());
  for (unsigned i = 0; i < COUNT; ++i) {
    std::string label = "LAB" + std::to_string(i);
    std::string expected = i < 8000 ? label + "\tJMP\t" + label : "\tJMP\t$" + hex(START + 3 * i);
    if (lines[i] != expected) {
      ADD_FAILURE() << "line " << i << ": " << lines[i] << " instead of " << expected;
      break;
    }
  }
}

TEST(Listing, BytesFrom64KiBPastTheStartShowNoLabelOfTheBytesBelow) {
  // JMP $0003 at address 0 and again at offset 65536, NOPs everywhere else,
  // all of it code. Only the byte at offset 3 is LAB0; the byte at offset
  // 65539 has the same low 16 bits but is a different byte.
  std::string bytes(65536 + 6, char(0xEA));
  bytes.replace(0, 3, "\x4C\x03\x00", 3);
  bytes.replace(65536, 3, "\x4C\x03\x00", 3);
  Result r = disassembleBytes(bytes, {"0", "2147483647"});
  ASSERT_EQ(0, r.status) << r.out;
  std::vector<std::string> lines = splitLines(r.listing);
  int labelled = 0;
  for (const std::string& line : lines) {
    if (line.rfind("LAB0", 0) == 0) ++labelled;
  }
  EXPECT_EQ(1, labelled);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("\tJMP\tLAB0", lines[1]);
  EXPECT_EQ("LAB0\tNOP", lines[2]);
}

TEST(Listing, InstructionsAcrossTheInputBufferDecodeWhole) {
  // 23334 times LDA $1234 (70002 bytes): instructions straddle every block
  // the input is read in. The operand lies below the start, so it stays a
  // number.
  std::string bytes;
  for (int i = 0; i < 23334; ++i) bytes += "\xAD\x34\x12";
  Result r = disassembleBytes(bytes, {"8192", "2147483647"});
  ASSERT_EQ(0, r.status) << r.out;
  std::vector<std::string> lines = splitLines(r.listing);
  ASSERT_EQ(23334u, lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "\tLDA\t$1234") {
      ADD_FAILURE() << "line " << i << ": " << lines[i];
      break;
    }
  }
}

// A file that can be opened but that the directory search does not show.
class HiddenFromSearch : public FakeFileSystem {
 public:
  std::vector<platform::FoundFile> findFiles(const std::string&) override { return {}; }
};

TEST(Listing, FileUnknownToTheDirectorySearchGetsNoLabels) {
  FakePlatform fake;
  HiddenFromSearch files;
  files.files["in.C64"] = std::string("\x4C\x03\x60\xEA", 4);
  std::ostringstream out;
  int status =
      delovan::delovanMain({"in", "out"}, out, platform::Platform{files, fake.console, fake.commands, fake.system});
  EXPECT_EQ(0, status);
  const std::string& listing = files.files["out.ASM"];
  EXPECT_NE(std::string::npos, listing.find("\r\n\r\n\tJMP\t$6003\r\n\tNOP\r\n")) << listing;
}

// A file system whose written files always fail.
class FullDisk : public FakeFileSystem {
 public:
  std::unique_ptr<platform::OutputFile> create(const std::string&) override { return std::make_unique<Failing>(); }

 private:
  struct Failing : platform::OutputFile {
    bool write(const void*, size_t) override { return false; }
    bool close() override { return true; }
  };
};

TEST(Listing, ListingThatCannotBeWrittenIsReported) {
  FakePlatform fake;
  FullDisk files;
  files.files["in.C64"] = "\xEA";
  std::ostringstream out;
  int status =
      delovan::delovanMain({"in", "out"}, out, platform::Platform{files, fake.console, fake.commands, fake.system});
  EXPECT_EQ(1, status);
  EXPECT_EQ(
      "Disassembling in.C64 into out.ASM from 24576 to 65535\nPASS 1\nPASS 2\n"
      "*** Cannot write to file out.ASM ***\n",
      out.str());
}

TEST(CommandLine, NumbersAreLeadingDecimalDigits) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"49152", 49152},
      {"$C000", 0},
      {"0xC000", 0},
      {"  \t12ab", 12},
      {"+7", 7},
      {"-7", -7},
      {"", 0},
      {"- 5", 0},
      {"007", 7},
      {"4294967297", 1},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, delovan::parseDecimal(c.text));
  }
}

TEST(CommandLine, NegativeStartlocLeavesTheSlotForTheNextNumber) {
  // " -5" is no option (it does not begin with "-") but gives a negative
  // number, which leaves startloc unset: 4096 fills it, and dataloc keeps
  // its default.
  FakePlatform fake;
  Result r = disassembleBytes(fake, "\x60", {" -5", "4096"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("Disassembling in.C64 into out.ASM from 4096 to 65535\nPASS 1\nPASS 2\n", r.out);
  EXPECT_EQ("\tRTS\n", r.listing);
}

}  // namespace
