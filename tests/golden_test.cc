// Runs every end-to-end case under tests/golden/ against the built programs.

#include <gtest/gtest.h>

#include "tests/support/golden_runner.h"

namespace {

struct Program {
  const char* name;
  const char* binary;
};

const Program programs[] = {{"karvelo", KARVELO_BIN}, {"delovan", DELOVAN_BIN}, {"pembrix", PEMBRIX_BIN}};

struct GoldenParam {
  std::string binary;
  std::filesystem::path dir;
  std::string name;
};

std::vector<GoldenParam> allCases() {
  std::vector<GoldenParam> params;
  for (const Program& p : programs) {
    for (const auto& dir : testing_support::goldenCases(testing_support::goldenFolder(p.name))) {
      std::string name = std::string(p.name) + "_" + dir.filename().string();
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      params.push_back({p.binary, dir, name});
    }
  }
  return params;
}

// Shown by gtest in place of the raw bytes of the parameter.
void PrintTo(const GoldenParam& param, std::ostream* os) { *os << param.dir.filename().string(); }

class Golden : public ::testing::TestWithParam<GoldenParam> {};

TEST_P(Golden, MatchesExpectedOutput) { testing_support::checkGoldenCase(GetParam().binary, GetParam().dir); }

// An empty or missing folder would otherwise pass without a single case.
TEST(GoldenFolders, EveryProgramHasCases) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    testing_support::checkGoldenFolder(testing_support::goldenFolder(p.name));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<GoldenParam>& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
