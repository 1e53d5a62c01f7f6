// Fuzz target for pembrix: one input is a BASIC program file, listed through
// the program's own entry from an in-memory file system.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

#include "basiclist/lister.h"
#include "tests/support/fake_platform.h"

namespace {

class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing_support::FakePlatform fake;
  fake.files.files["PROG.PRG"] = std::string(reinterpret_cast<const char*>(data), size);
  DiscardBuffer buffer;
  std::ostream out(&buffer);
  (void)pembrix::pembrixMain({"*.PRG"}, out, fake.platform());
  return 0;
}
