#pragma once
// The file system one assembly sees: the open documents' unsaved text over
// the files on disk, read only.
//
// Names are found as the assembler finds them on the command line (both
// separators, NUL, a case-insensitive match of each component when the exact
// name does not exist), relative to the folder the assembly runs in. A file
// on disk is read only when it is an ordinary file inside one of the allowed
// folders (the workspace root and the folders the settings add), after its
// symbolic links are followed. Nothing is ever written: a file the assembly
// creates (object, symbol, DUMP and OUTPUT files) swallows its bytes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lsp/documents.h"
#include "lsp/paths.h"
#include "platform/platform.h"

namespace lsp {

// A file the assembly opened for reading.
struct OpenedFile {
  std::string path;  // absolute
  // The bytes it read (for a document, its whole text).
  std::shared_ptr<const std::string> bytes;
  std::shared_ptr<const DocumentText> document;  // the editor's text, or null
};

class OverlayFileSystem : public platform::FileSystem {
 public:
  // disk reads the files; documents are the open ones; directory is the
  // folder relative names start from; allowed are the folders files may be
  // read from (absolute).
  OverlayFileSystem(platform::FileSystem& disk, const DocumentSet& documents, std::string directory,
                    std::vector<std::string> allowed);

  // Makes name (as the assembly will open it) stand for a document, whatever
  // is on disk: the main file, which the assembly names itself.
  void alias(const std::string& name, std::shared_ptr<const DocumentText> document);

  std::unique_ptr<platform::InputFile> openRead(const std::string& name) override;
  std::unique_ptr<platform::OutputFile> create(const std::string& name) override;
  std::vector<platform::FoundFile> findFiles(const std::string& pattern) override;

  // The absolute path a name the assembly used stands for; empty when it
  // stood for nothing that could be read.
  [[nodiscard]] std::string pathOf(const std::string& name) const;

  // Every file opened for reading, by absolute path, and the bytes read from
  // each (the last time it was opened).
  [[nodiscard]] const std::map<std::string, OpenedFile>& opened() const { return opened_; }

  // Files that exist but were refused (outside the allowed folders, or not
  // ordinary files), by the name the assembly used.
  [[nodiscard]] const std::map<std::string, std::string>& refused() const { return refused_; }

  // Called with a sentence for each file that exists but is not read.
  std::function<void(const std::string& sentence)> onRefused;

  // The most bytes of one disk file that are kept for the server.
  static constexpr size_t KEEP_LIMIT = size_t(16) << 20;

 private:
  struct Found {
    std::string path;  // absolute; empty: nothing
    std::shared_ptr<const DocumentText> document;
  };
  // What name stands for.
  Found resolve(const std::string& name);
  [[nodiscard]] std::string absolute(const std::string& name) const;
  [[nodiscard]] bool allowedPath(const std::string& canonical) const;
  void refuse(const std::string& name, const std::string& path, const std::string& reason);

  platform::FileSystem& disk_;
  std::map<std::string, std::shared_ptr<const DocumentText>> byPath_;
  std::string directory_;
  std::vector<std::string> allowed_;
  std::map<std::string, std::shared_ptr<const DocumentText>> aliases_;
  std::map<std::string, std::string> names_;  // name used -> absolute path
  std::map<std::string, OpenedFile> opened_;
  std::map<std::string, std::string> refused_;
};

}  // namespace lsp
