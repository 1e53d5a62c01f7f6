// The file system an assembly in the server sees: the editor's text over the
// disk, names found as the assembler finds them, only ordinary files inside
// the allowed folders, nothing ever written.

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "lsp/overlay_fs.h"
#include "platform/posix/posix_platform.h"
#include "tests/lsp/fake_client.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(platform::InputFile& f) {
  std::string text;
  char buffer[7];
  for (size_t n; (n = f.read(buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

class OverlayTest : public ::testing::Test {
 protected:
  OverlayTest() {
    root = scratch.path() / "project";
    outside = scratch.write("outside/secret.inc", "SECRET\n").parent_path();
    scratch.write("project/Sub/Macros.INC", "disk macros\n");
    scratch.write("project/main.asm", "disk main\n");
    scratch.write("project/data.bin", std::string("\x01\x02\x03", 3));
    fs::create_directory(root / "folder.inc");
    fs::create_symlink(outside / "secret.inc", root / "link.inc");
    fs::create_symlink(root / "main.asm", root / "alias.asm");
  }
  lsp::OverlayFileSystem overlay(const lsp::DocumentSet& documents) {
    return lsp::OverlayFileSystem(disk, documents, root.string(), {root.string()});
  }

  lsp_testing::ScratchFolder scratch;
  fs::path root;
  fs::path outside;
  platform::posix::PosixFileSystem disk;
};

TEST_F(OverlayTest, NamesAreFoundAsTheAssemblerFindsThem) {
  lsp::DocumentSet none;
  auto files = overlay(none);
  for (const std::string& name : {std::string("sub/macros.inc"), std::string("SUB\\MACROS.INC"),
                                 std::string("./Sub/../Sub/Macros.INC"), (root / "sub/macros.inc").string()}) {
    SCOPED_TRACE(name);
    auto f = files.openRead(name);
    ASSERT_TRUE(f);
    EXPECT_EQ("disk macros\n", readAll(*f));
    EXPECT_EQ((root / "Sub/Macros.INC").string(), files.pathOf(name));
  }
  auto nul = files.openRead("nul.asm");
  ASSERT_TRUE(nul);
  EXPECT_EQ("", readAll(*nul));
  EXPECT_FALSE(files.openRead("missing.asm"));
  auto alias = files.openRead("alias.asm");  // a link inside the root
  ASSERT_TRUE(alias);
  EXPECT_EQ("disk main\n", readAll(*alias));
  // What was read is kept for the server.
  EXPECT_EQ("disk macros\n", *files.opened().at((root / "Sub/Macros.INC").string()).bytes);
}

TEST_F(OverlayTest, OnlyOrdinaryFilesInsideTheAllowedFolders) {
  lsp::DocumentSet none;
  auto files = overlay(none);
  std::vector<std::string> sentences;
  files.onRefused = [&](const std::string& s) { sentences.push_back(s); };
  for (const std::string& name : {(outside / "secret.inc").string(), std::string("../outside/secret.inc"),
                                 std::string("link.inc"), std::string("folder.inc"), std::string("/etc/passwd")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files.openRead(name));
    EXPECT_TRUE(files.findFiles(name).empty());
  }
  ASSERT_EQ(10u, sentences.size());
  EXPECT_NE(std::string::npos, sentences[0].find("outside the workspace")) << sentences[0];
  EXPECT_NE(std::string::npos, sentences[6].find("not an ordinary file")) << sentences[6];
  // A folder the settings add is allowed.
  lsp::OverlayFileSystem wider(disk, none, root.string(), {root.string(), outside.string()});
  EXPECT_TRUE(wider.openRead("../outside/secret.inc"));
  ASSERT_EQ(1u, wider.findFiles("../outside/secret.inc").size());
  EXPECT_EQ(7, wider.findFiles("../outside/secret.inc")[0].size);
}

TEST_F(OverlayTest, TheEditorsTextComesFirst) {
  lsp::DocumentSet documents;
  auto put = [&](const fs::path& path, const std::string& text) {
    documents[lsp::pathToUri(path.string())] = lsp::makeDocument(lsp::pathToUri(path.string()), 1, text, {});
  };
  put(root / "Sub/Macros.INC", "edited macros\n");
  put(root / "New.inc", "not saved yet\n");
  auto files = overlay(documents);
  auto f = files.openRead("SUB/MACROS.inc");
  ASSERT_TRUE(f);
  EXPECT_EQ("edited macros\n", readAll(*f));
  ASSERT_TRUE(f->seek(7));
  EXPECT_EQ("macros\n", readAll(*f));
  auto n = files.openRead("new.INC");
  ASSERT_TRUE(n);
  EXPECT_EQ("not saved yet\n", readAll(*n));
  ASSERT_EQ(1u, files.findFiles("new.inc").size());
  EXPECT_EQ(14, files.findFiles("new.inc")[0].size);
  EXPECT_TRUE(files.opened().at((root / "New.inc").string()).document);
}

TEST_F(OverlayTest, NothingIsWritten) {
  lsp::DocumentSet none;
  auto files = overlay(none);
  for (const char* name : {"main.asm", "prog.OBJ", "NUL", "/etc/karvelo-never"}) {
    auto out = files.create(name);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->write("xyz", 3));
    EXPECT_TRUE(out->close());
  }
  EXPECT_EQ("disk main\n", testing_support::readFileBytes(root / "main.asm"));
  EXPECT_FALSE(fs::exists(root / "prog.OBJ"));
  EXPECT_FALSE(fs::exists("/etc/karvelo-never"));
}

}  // namespace
