// The golden harness on cases made up in a temporary folder: it must fail on
// a missing or empty folder of cases, on an output file without a
// reference and on an input the run changed, and pass a case that is whole.
// The program run by these cases is /bin/sh, whose arguments say what it
// prints and writes.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/golden_runner.h"

namespace fs = std::filesystem;
using testing_support::writeFileBytes;

namespace {

// The messages of the failures that f reports, which do not fail this test.
std::vector<std::string> failuresOf(const std::function<void()>& f) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    f();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) {
    if (results.GetTestPartResult(i).failed()) messages.push_back(results.GetTestPartResult(i).message());
  }
  return messages;
}

std::string joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& m : messages) text += m + "\n";
  return text;
}

class GoldenHarness : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testing_support::makeScratchDir(); }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(GoldenHarness, AFolderWithoutCasesFails) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* failure;  // part of the one failure expected, or nothing
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "is missing"},
      {"empty", [](const fs::path& f) { fs::create_directory(f); }, "holds no case"},
      {"only a file", [](const fs::path& f) { writeFileBytes(f / "README", "x"); }, "holds no case"},
      {"a file in place of the folder", [](const fs::path& f) { writeFileBytes(f, "x"); }, "is missing"},
      {"one case", [](const fs::path& f) { fs::create_directories(f / "a_case"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = root_ / c.what;
    c.make(folder);
    const std::vector<std::string> failures = failuresOf([&] { testing_support::checkGoldenFolder(folder); });
    if (c.failure) {
      ASSERT_EQ(1u, failures.size()) << joined(failures);
      EXPECT_NE(std::string::npos, failures[0].find(c.failure)) << failures[0];
    } else {
      EXPECT_EQ("", joined(failures));
    }
  }
}

TEST_F(GoldenHarness, EveryFileARunLeavesNeedsAReference) {
  struct Case {
    const char* what;
    std::string script;                          // what /bin/sh -c runs in the scratch directory
    std::map<std::string, std::string> inputs;   // in/
    std::map<std::string, std::string> outputs;  // expected/files/
    const char* failure;                         // part of the one failure expected, or nothing
  };
  const Case cases[] = {
      {"an output with its reference", "echo hi; echo data > out.txt", {}, {{"out.txt", "data\n"}}, nullptr},
      {"an output without a reference", "echo hi; echo data > out.txt", {}, {}, "output file \"out.txt\""},
      {"one in a folder", "echo hi; mkdir sub; : > sub/x.bin", {}, {}, "output file \"sub/x.bin\""},
      {"an input left as it was", "echo hi", {{"prog.asm", "text"}}, {}, nullptr},
      {"an input changed", "echo hi; echo more >> prog.asm", {{"prog.asm", "text"}}, {}, "output file \"prog.asm\""},
      {"an input changed as its reference says", "echo hi; echo more >> prog.asm", {{"prog.asm", "text"}},
       {{"prog.asm", "textmore\n"}}, nullptr},
      {"an input removed", "echo hi; rm prog.asm", {{"prog.asm", "text"}}, {}, nullptr},
      {"an output that differs", "echo hi; echo data > out.txt", {}, {{"out.txt", "other\n"}}, "file \"out.txt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = root_ / c.what;
    writeFileBytes(dir / "args", "-c\n" + c.script + "\n");
    writeFileBytes(dir / "expected" / "stdout", "hi\n");
    for (const auto& [name, bytes] : c.inputs) writeFileBytes(dir / "in" / name, bytes);
    for (const auto& [name, bytes] : c.outputs) writeFileBytes(dir / "expected" / "files" / name, bytes);
    const std::vector<std::string> failures = failuresOf([&] { testing_support::checkGoldenCase("/bin/sh", dir); });
    if (c.failure) {
      ASSERT_EQ(1u, failures.size()) << joined(failures);
      EXPECT_NE(std::string::npos, failures[0].find(c.failure)) << failures[0];
    } else {
      EXPECT_EQ("", joined(failures));
    }
  }
}

}  // namespace
