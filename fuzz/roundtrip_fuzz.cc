// Fuzz target for the round trip: an image disassembled by delovan and its
// listing assembled by karvelo must give back the image byte for byte.
//
// Input layout:
//   byte 0      flags: bit 0 gives -x, bit 1 gives dataloc
//   bytes 1-2   where the image starts, little-endian, taken modulo the
//               addresses it can start at (below)
//   bytes 3-4   dataloc, little-endian, taken modulo the file's length plus
//               2 and counted from the address before the file's first byte:
//               every value from "all data" to "all code"
//   the rest    the image, empty or not; longer images are cut
// Only images that can come back are made: karvelo's image starts at $0200,
// and an image must end below $FF7F, since a branch in the last 130 bytes
// below $FFFF can have a target that wraps around to page zero and bytes
// above $FFFF are listed at addresses karvelo's image does not have.
//
// Both programs run through their own entries on one in-memory file system:
// delovan writes prog.ASM there and karvelo assembles it into prog.OBJ. A
// run that fails or an object file that differs from the image is reported
// on standard error and aborts, which the fuzzer keeps as a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "assembler/driver/run.h"
#include "disassembler/run.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr size_t HEADER_SIZE = 5;
constexpr uint32_t LOWEST = 0x0200;  // the first address of karvelo's image
constexpr uint32_t TOP = 0xFF7F;     // images end below this address
constexpr size_t LARGEST = TOP - LOWEST;

// How much of a program's messages the report of a finding shows.
constexpr size_t KEPT = 4000;

// Keeps the first part of a program's messages for the report of a finding.
class KeepBuffer : public std::streambuf {
 public:
  const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type c) override {
    char ch = traits_type::to_char_type(c);
    keep(&ch, 1);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    keep(s, size_t(n));
    return n;
  }

 private:
  void keep(const char* s, size_t n) {
    if (text_.size() < KEPT) text_.append(s, std::min(n, KEPT - text_.size()));
  }
  std::string text_;
};

// The listing's lines around the one that mentions address (as the -x
// comments and the hexadecimal operands write it), or its first lines.
std::string listingNear(const std::string& listing, uint32_t address) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", unsigned(address));
  size_t at = listing.find(std::string("\t; ") + hex + " :");
  if (at == std::string::npos) at = 0;
  size_t from = at;
  for (int lines = 0; from > 0 && lines < 8; --from) {
    if (listing[from - 1] == '\n') ++lines;
  }
  return listing.substr(from, 1200);
}

[[noreturn]] void report(const char* what, const std::string& image, uint32_t start, const std::string& dataloc,
                         bool comments, const std::string& object, const std::string& listing,
                         const std::string& messages) {
  size_t at = 0;
  while (at < object.size() && at < image.size() && object[at] == image[at]) ++at;
  std::fprintf(stderr,
               "round trip: %s\nimage of %zu bytes at $%x, dataloc %s%s; object file of %zu bytes, first difference "
               "at offset %zu (address $%x)\n--- messages:\n%s\n--- listing:\n%s\n",
               what, image.size(), unsigned(start), dataloc.empty() ? "not given" : dataloc.c_str(),
               comments ? ", -x" : "", object.size(), at, unsigned(start + at), messages.c_str(),
               listingNear(listing, uint32_t(start + at)).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEADER_SIZE) return 0;
  const uint8_t flags = data[0];
  const uint32_t rawStart = uint32_t(data[1]) | uint32_t(data[2]) << 8;
  const uint32_t rawData = uint32_t(data[3]) | uint32_t(data[4]) << 8;
  const size_t length = std::min(size - HEADER_SIZE, LARGEST);
  const std::string image(reinterpret_cast<const char*>(data) + HEADER_SIZE, length);

  const uint32_t start = LOWEST + rawStart % uint32_t(TOP - length - LOWEST + 1);
  const bool comments = flags & 1;
  std::string dataloc;
  if (flags & 2) dataloc = std::to_string(start - 1 + rawData % uint32_t(length + 2));

  testing_support::FakePlatform fake;
  fake.files.files["in.bin"] = image;
  std::vector<std::string> args;
  if (comments) args.push_back("-x");
  args.insert(args.end(), {"in.bin", "prog", std::to_string(start)});
  if (!dataloc.empty()) args.push_back(dataloc);
  KeepBuffer delovanBuffer;
  std::ostream delovanOut(&delovanBuffer);
  const int disassembled = delovan::delovanMain(args, delovanOut, fake.platform());
  const std::string listing = fake.files.files["prog.ASM"];
  if (disassembled != 0) report("delovan failed", image, start, dataloc, comments, "", listing, delovanBuffer.text());

  testing_support::StringOutput karveloOut;
  const int assembled = karvelo::karveloMain({"prog.ASM"}, karveloOut, fake.platform());
  const std::string karveloText = karveloOut.str().substr(0, KEPT);
  const std::string& object = fake.files.files["prog.OBJ"];
  if (assembled != 0) report("karvelo failed", image, start, dataloc, comments, object, listing, karveloText);
  if (object != image) {
    report("the object file differs from the image", image, start, dataloc, comments, object, listing,
           karveloText);
  }
  return 0;
}
