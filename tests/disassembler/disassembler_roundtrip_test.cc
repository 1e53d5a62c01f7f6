// Disassemble and assemble again: every listing delovan writes, assembled by
// karvelo, must give back the input file byte for byte.
//
// Inputs that cannot come back are not generated, by where the files lie:
// - every file lies between $0200 and $FF7F. karvelo's image starts at
//   $0200, and a branch in the last 130 bytes below $FFFF can have a target
//   that wraps around to page zero; the listing writes that wrapped address,
//   which no branch at the top of memory can reach.
// - no file reaches past $FFFF: bytes above it are listed as data at
//   addresses karvelo's image does not have.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/golden_runner.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFileBytes;
using testing_support::runProgram;
using testing_support::writeFileBytes;

constexpr uint32_t TOP = 0xFF7F;  // files end below this address

// Disassembles bytes at start (dataloc given when not empty), assembles the
// listing and checks that the object file is bytes again; a difference is
// reported with its first offset and what karvelo said. The listing goes to
// *listing when it is given.
void checkRoundTrip(const std::string& bytes, uint32_t start, const std::string& dataloc = "",
                    std::string* listing = nullptr) {
  fs::path dir = testing_support::makeScratchDir();
  ASSERT_FALSE(dir.empty());
  writeFileBytes(dir / "in.bin", bytes);
  std::vector<std::string> args = {"in.bin", "prog", std::to_string(start)};
  if (!dataloc.empty()) args.push_back(dataloc);
  testing_support::RunResult dis = runProgram(DELOVAN_BIN, args, dir, "");
  EXPECT_EQ(0, dis.status) << dis.out;
  testing_support::RunResult as = runProgram(KARVELO_BIN, {"prog.ASM"}, dir, "");
  EXPECT_EQ(0, as.status) << as.out.substr(0, 2000);
  std::string object = readFileBytes(dir / "prog.OBJ");
  if (listing) *listing = readFileBytes(dir / "prog.ASM");
  fs::remove_all(dir);
  if (object == bytes) return;
  size_t at = 0;
  while (at < object.size() && at < bytes.size() && object[at] == bytes[at]) ++at;
  ADD_FAILURE() << "the object file (" << object.size() << " bytes) differs from the input (" << bytes.size()
                << " bytes) first at offset " << at << ", address $" << std::hex << start + at << "\nkarvelo said:\n"
                << as.out.substr(0, 2000);
}

// Any byte values at all: undefined opcodes, instructions cut off by the end
// of the file, operands that fall inside or outside it.
std::string randomBytes(std::mt19937& random, uint32_t size, uint32_t) {
  std::string bytes(size, '\0');
  for (char& b : bytes) b = char(random() & 0xFF);
  return bytes;
}

// Opcodes with two-byte operands that point into the file half of the
// time (targets at any byte, so also inside instructions), into page zero
// one time in five (absolute operands below 256) and anywhere otherwise.
std::string referencingBytes(std::mt19937& random, uint32_t size, uint32_t start) {
  std::string bytes;
  while (bytes.size() < size) {
    bytes += char(random() & 0xFF);
    uint32_t choice = random() % 10;
    uint32_t target = choice < 5 ? start + random() % size : choice < 7 ? random() % 256 : random() % 65536;
    bytes += {char(target & 0xFF), char(target >> 8)};
  }
  bytes.resize(size);
  return bytes;
}

// Only absolute instructions and branches, with targets inside the file:
// more than 8000 distinct targets in 30000 bytes.
std::string denseReferences(std::mt19937& random, uint32_t size, uint32_t start) {
  static const uint8_t words[] = {0x20, 0x4C, 0x6C, 0xAD, 0x8D, 0xBD, 0x99, 0x2C, 0xEE};
  static const uint8_t branches[] = {0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0};
  std::string bytes;
  while (bytes.size() < size) {
    if (random() % 4 == 0) {
      bytes += {char(branches[random() % 8]), char(random() & 0xFF)};
    } else {
      uint32_t target = start + random() % size;
      bytes += {char(words[random() % 9]), char(target & 0xFF), char(target >> 8)};
    }
  }
  bytes.resize(size);
  return bytes;
}

using Generator = std::string (*)(std::mt19937&, uint32_t, uint32_t);

TEST(RoundTrip, RandomFilesAssembleBackUnchanged) {
  struct Layout {
    uint32_t start;
    uint32_t size;
  } layouts[] = {{0x0200, 1},    {0x0200, 2},     {0x0801, 3},     {0x1000, 257},
                 {0x4000, 4096}, {0xC000, 16000}, {0x0200, 40000}, {0x8000, TOP - 0x8000}};
  struct Kind {
    const char* name;
    Generator generate;
  } kinds[] = {{"random", randomBytes}, {"referencing", referencingBytes}};
  uint32_t seed = 1;
  for (const Kind& kind : kinds) {
    for (const Layout& layout : layouts) {
      ASSERT_LE(layout.start + layout.size, TOP);
      std::mt19937 random(seed);
      SCOPED_TRACE(testing::Message() << kind.name << " seed " << seed << " at $" << std::hex << layout.start
                                      << std::dec << ", " << layout.size << " bytes");
      ++seed;
      std::string bytes = kind.generate(random, layout.size, layout.start);
      checkRoundTrip(bytes, layout.start);
    }
  }
}

TEST(RoundTrip, MoreThan8000LabelsAssembleBackUnchanged) {
  std::mt19937 random(8000);
  std::string bytes = denseReferences(random, 30000, 0x1000);
  std::string listing;
  checkRoundTrip(bytes, 0x1000, "", &listing);
  EXPECT_NE(std::string::npos, listing.find("\nLAB7999")) << "fewer than 8000 labels were made";
  EXPECT_EQ(std::string::npos, listing.find("LAB8000"));
}

// A C64 program at $0801: a BASIC line "10 SYS 2061", code that installs an
// interrupt routine, clears the screen, prints a message through a zero-page
// pointer, copies a colour table, waits for the raster line and the keyboard
// (LDA $00C5 in its absolute form) and ends through JMP (vector); then the
// data: a counter, the vector, 16 colours and the zero-terminated message.
// The data starts at $0882 (2178), after the RTS at $0881.
const std::string program(
    "\x0b\x08\x0a\x00\x9e\x32\x30\x36\x31\x00\x00\x00\x78\xa9\x65\x8d"
    "\x14\x03\xa9\x08\x8d\x15\x03\x58\x20\x51\x08\xa9\x96\x85\xfb\xa9"
    "\x08\x85\xfc\xa0\x00\xb1\xfb\xf0\x06\x20\xd2\xff\xc8\xd0\xf6\xa2"
    "\x00\xbd\x86\x08\x9d\x00\xd8\xe8\xe0\x10\x90\xf5\xad\x12\xd0\xc9"
    "\x80\xd0\xf9\xee\x20\xd0\xad\xc5\x00\xc9\x40\xf0\xef\x6c\x84\x08"
    "\xa9\x20\xa2\x00\x9d\x00\x04\x9d\x00\x05\x9d\x00\x06\x9d\xe8\x06"
    "\xca\xd0\xf1\x60\xee\x19\xd0\xad\x83\x08\x18\x69\x01\x8d\x83\x08"
    "\x29\x07\xaa\xbd\x86\x08\x8d\x21\xd0\x4c\x31\xea\xa9\x00\x8d\x20"
    "\xd0\x60\x00\x7d\x08\x00\x0b\x0c\x0f\x01\x0f\x0c\x0b\x00\x06\x0e"
    "\x03\x01\x03\x0e\x06\x48\x45\x4c\x4c\x4f\x20\x46\x52\x4f\x4d\x20"
    "\x54\x48\x45\x20\x44\x49\x53\x41\x53\x53\x45\x4d\x42\x4c\x45\x52"
    "\x0d\x00",
    178);

TEST(RoundTrip, ProgramAssemblesBackUnchanged) {
  {
    SCOPED_TRACE("everything decoded as code");
    checkRoundTrip(program, 0x0801);
  }
  {
    SCOPED_TRACE("data after $0881");
    checkRoundTrip(program, 0x0801, "2177");
  }
}

}  // namespace
