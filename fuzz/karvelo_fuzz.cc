// Fuzz target for karvelo: one input is a whole assembly run (see
// karvelo_harness.h for how an input is cut up and run).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/karvelo_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz_harness::runInput(std::string_view(reinterpret_cast<const char*>(data), size), false);
  return 0;
}
