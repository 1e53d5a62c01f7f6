// Fuzz target for delovan: one input is an image with its command line.
//
// Input layout:
//   byte 0      flags: bit 0 gives -x, bit 1 leaves out dataloc, bit 2
//               leaves out startloc as well, bit 3 writes the listing to NUL
//   bytes 1-4   startloc, little-endian, passed as unsigned decimal text so
//               that the program's 32-bit wrap-around is reached too
//   bytes 5-8   dataloc, the same way
//   the rest    the image, read as GAME.C64
// The run goes through the program's own entry with an in-memory file
// system; the listing is written there, never to a real file.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "disassembler/run.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr size_t HEADER_SIZE = 9;

class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

uint32_t readWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t header[HEADER_SIZE] = {};
  size_t headerBytes = size < HEADER_SIZE ? size : HEADER_SIZE;
  for (size_t i = 0; i < headerBytes; ++i) header[i] = data[i];
  const uint8_t flags = header[0];

  testing_support::FakePlatform fake;
  fake.files.files["GAME.C64"] = std::string(reinterpret_cast<const char*>(data) + headerBytes, size - headerBytes);

  std::vector<std::string> args;
  if (flags & 1) args.push_back("-x");
  args.push_back("GAME");
  args.push_back(flags & 8 ? "NUL" : "OUT");
  if (!(flags & 4)) {
    args.push_back(std::to_string(readWord(header + 1)));
    if (!(flags & 2)) args.push_back(std::to_string(readWord(header + 5)));
  }

  DiscardBuffer buffer;
  std::ostream out(&buffer);
  (void)delovan::delovanMain(args, out, fake.platform());
  return 0;
}
