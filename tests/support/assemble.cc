#include "tests/support/assemble.h"

#include <sstream>

#include "assembler/driver/run.h"
#include "tests/support/golden_runner.h"

namespace testing_support {

AssembleResult runKarvelo(FakePlatform& fake, const std::vector<std::string>& args) {
  std::ostringstream out;
  AssembleResult result;
  result.status = karvelo::karveloMain(args, out, fake.platform());
  result.out = maskMemory(out.str());
  result.files = fake.files.files;
  return result;
}

AssembleResult assemble(const std::string& source, const std::vector<std::string>& options,
                        const std::map<std::string, std::string>& extraFiles, const std::string& keys,
                        const std::string& input) {
  FakePlatform fake;
  for (const auto& [name, data] : extraFiles) fake.files.files[name] = data;
  fake.files.files["prog.asm"] = source;
  fake.console.keys = keys;
  fake.console.input = input;
  std::vector<std::string> args = options;
  args.push_back("prog");
  AssembleResult result = runKarvelo(fake, args);
  bool core = false;
  for (const std::string& o : options) core = core || o == "-c" || o == "-C";
  auto it = result.files.find(core ? "prog.200" : "prog.OBJ");
  if (it != result.files.end()) result.object = it->second;
  return result;
}

std::string hexBytes(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

}  // namespace testing_support
