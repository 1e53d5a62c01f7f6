#pragma once
// Tests that need a program from outside the project (a reference assembler,
// groff, vim, node, neovim, cc1541, cbmconvert ...) start with
// NEED_TOOL("name"). When the program is not on PATH the test is skipped with
// a message naming it, so that an ordinary build without the optional tools
// stays green. ./check and CI set KARVELO_ALL_TOOLS=1: then a missing program
// fails the test, so that nothing is ever skipped there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testing_support {

// True when name is found on PATH.
inline bool toolAvailable(const std::string& name) {
  const std::string probe = "command -v '" + name + "' >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// True when every optional tool must be present (./check and CI).
inline bool allToolsRequired() {
  const char* v = std::getenv("KARVELO_ALL_TOOLS");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

}  // namespace testing_support

// Skips the current test (or fails it under KARVELO_ALL_TOOLS) when the
// program is missing. Use at the top of a TEST body or a fixture's SetUp.
#define NEED_TOOL(name)                                                          \
  do {                                                                           \
    if (!::testing_support::toolAvailable(name)) {                               \
      if (::testing_support::allToolsRequired()) {                               \
        FAIL() << "missing tool: " << (name) << " (required by KARVELO_ALL_TOOLS)"; \
      }                                                                          \
      GTEST_SKIP() << "missing tool: " << (name);                                \
    }                                                                            \
  } while (0)
