#include "tests/support/assemble.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "assembler/driver/run.h"
#include "tests/support/golden_runner.h"

namespace testing_support {

AssembleResult runKarvelo(FakePlatform& fake, const std::vector<std::string>& args) {
  testing_support::StringOutput out;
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

std::string stats(long bytes, long exec) {
  return "Output:" + std::to_string(bytes) + " bytes   Exec:" + std::to_string(exec) + "   Memory:#\n";
}

namespace {

std::string block(const std::string& mark, const std::string& line, const std::string& message, int lineNumber,
                  int location, const std::string& file) {
  return "\n" + mark + " " + line + "\n" + mark + " " + message + " \n" + mark + " In line " +
         std::to_string(lineNumber) + " of file " + file + " at location " + std::to_string(location) + "\n";
}

}  // namespace

std::string errorBlock(const std::string& line, const std::string& message, int lineNumber, int location,
                       const std::string& file) {
  return block("***", line, message, lineNumber, location, file);
}

std::string warningBlock(const std::string& line, const std::string& message, int lineNumber, int location,
                         const std::string& file) {
  return block("+++", line, message, lineNumber, location, file);
}

std::string errors(int count) {
  if (count == 1) return "1 ERROR WAS REPORTED\n";
  char text[48];
  std::snprintf(text, sizeof text, "%d ERRORS WERE REPORTED\n", count);
  return text;
}

void expectBytes(const ByteCase& c) {
  SCOPED_TRACE(c.what);
  AssembleResult result = assemble(c.source);
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_EQ(c.bytes, hexBytes(result.object));
}

}  // namespace testing_support
