// Fuzz target for cbmfile's two readers of text and bytes a stranger
// controls, through the program's own entry on an in-memory file system:
// list takes the input as a BASIC program file, tokenize as a listing.
//
// The first byte chooses the options: bit 0 gives tokenize --prg with the
// load address in the next two bytes (low byte first), which list then
// takes off again with --load. The rest is the listing. Whenever tokenize
// makes a program, listing that program and tokenising the listing must give
// the same program again; a difference stops the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cbmfile/cbmfile.h"
#include "common/format.h"
#include "tests/support/fake_platform.h"

namespace {

int runCbmfile(testing_support::FakeFileSystem& files, const std::vector<std::string>& args, std::string* out) {
  std::ostringstream output;
  std::ostringstream errors;
  int status = cbmfile::cbmfileMain(args, output, errors, files);
  if (out) *out = output.str();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  testing_support::FakeFileSystem files;
  files.files["IN.PRG"] = input;
  (void)runCbmfile(files, {"list", "IN.PRG"}, nullptr);

  const bool prg = size > 0 && (data[0] & 1) != 0;
  const size_t skip = size == 0 ? 0 : prg ? std::min<size_t>(size, 3) : 1;
  const unsigned load = prg && size >= 3 ? unsigned(data[1]) | (unsigned(data[2]) << 8) : 0x0801;
  const std::string address = common::format("%u", load);
  files.files["IN.TXT"] = input.substr(skip);
  std::vector<std::string> tokenize{"tokenize", "IN.TXT", "OUT.C64"};
  std::vector<std::string> list{"list", "--load", address, "OUT.C64"};
  if (prg) tokenize.insert(tokenize.end(), {"--prg", address});
  if (runCbmfile(files, tokenize, nullptr) != 0) return 0;

  std::string listing;
  if (runCbmfile(files, list, &listing) != 0) __builtin_trap();
  files.files["AGAIN.TXT"] = listing;
  tokenize[1] = "AGAIN.TXT";
  tokenize[2] = "AGAIN.C64";
  if (runCbmfile(files, tokenize, nullptr) != 0) __builtin_trap();
  if (files.files["AGAIN.C64"] != files.files["OUT.C64"]) __builtin_trap();
  return 0;
}
