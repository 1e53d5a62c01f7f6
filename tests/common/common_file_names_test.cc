#include <gtest/gtest.h>

#include "common/file_names.h"
#include "common/format.h"

namespace {

TEST(FileNames, ExtensionOfTheLastComponent) {
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"prog", ""},         {"prog.", ""},           {"prog.s", "s"},         {"prog.asmx", "asm"},
      {"dir.x\\prog", ""},  {"dir.x/prog", ""},      {"a.b.c", "b.c"},        {"\\prog.asm", "asm"},
      {"OUT.TXT.OLD", "TXT"}, {"..\\SRC.V1\\GAME", ""}, {"dir/sub.d/x.y", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.extension, common::getExtension(c.name));
  }
}

TEST(FileNames, SetExtensionReplacesAfterTheFirstDotOrAppends) {
  struct Case {
    const char* name;
    const char* ext;
    const char* result;
  };
  const Case cases[] = {
      {"prog", "ASM", "prog.ASM"},
      {"prog.", "C64", "prog.C64"},
      {"prog.x.y", "OBJ", "prog.OBJ"},
      {"dir.x\\prog", "ASM", "dir.x\\prog.ASM"},
      {"dir.x/prog", "ASM", "dir.x/prog.ASM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    common::setExtension(name, c.ext);
    EXPECT_EQ(c.result, name);
  }
}

TEST(FileNames, NullDeviceInAnyCaseAndWithAnExtension) {
  for (const char* name : {"NUL", "nul", "Nul.SYM", "dir/NUL", "dir\\nul.obj"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(common::isNullDevice(name));
  }
  for (const char* name : {"NULL", "xnul", "nul2.sym", "nul/x", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(common::isNullDevice(name));
  }
}

TEST(Format, LongTextsAreNotCut) {
  std::string big(1000, 'x');
  EXPECT_EQ(big + "!", common::format("%s!", big.c_str()));
  EXPECT_EQ("  512", common::format("%5ld", 512L));
}

}  // namespace
