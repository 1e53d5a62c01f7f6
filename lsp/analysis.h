#pragma once
// What one assembly of a main file hands back to the server: the files it
// read, its diagnostics placed where the editor shows them, and the labels,
// macros and bytes of every line as the engine reported them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lsp/documents.h"
#include "lsp/text.h"

namespace lsp {

// A file the assembly read: an open document or a file from disk.
struct SourceFile {
  std::string path;
  std::string uri;
  std::shared_ptr<const std::string> bytes;      // code page 437
  std::shared_ptr<const DocumentText> document;  // the editor's, or null
  LineIndex lines;                               // over *bytes
};

// A place in a file of the assembly: a file index, a zero-based line of the
// assembler's counting and a column range (both 0: the whole line).
struct Place {
  int file = -1;
  int line = 0;
  int column = 0;
  int endColumn = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

struct RelatedInfo {
  Place place;
  std::string message;
};

struct Diagnostic {
  Place place;
  int severity = 1;  // the protocol's: 1 error, 2 warning, 3 information, 4 hint
  std::string message;
  std::vector<RelatedInfo> related;
  bool fixup = false;  // raised where a forward reference was evaluated again
};

// A label (or a macro) as the engine reports it: its name as written
// (without the "!" of a local label), whether it is local, and the local
// scope it belongs to (0 for global labels and macros).
struct SymbolKey {
  std::string name;  // upper-cased: names are compared without regard to case
  bool local = false;
  uint64_t scope = 0;
  bool macro = false;
  friend bool operator==(const SymbolKey&, const SymbolKey&) = default;
  friend auto operator<=>(const SymbolKey&, const SymbolKey&) = default;
};

enum class SymbolKind { LABEL, EQUATE, VARIABLE, COUNTER, MACRO };

struct Definition {
  SymbolKey key;
  std::string written;  // the name as the definition writes it
  SymbolKind kind = SymbolKind::LABEL;
  int32_t value = 0;
  Place place;
};

struct Use {
  SymbolKey key;
  Place place;
};

// The bytes one source line produced: at one address, or over several
// passes of a loop or the lines of a macro expansion.
struct Listing {
  Place place;
  int32_t address = 0;
  int32_t bytes = 0;  // how many
  int passes = 0;     // how many times the line produced bytes
  bool fromMacro = false;
  bool fromLoop = false;  // a DO line: the bytes of its whole block
  // The first few bytes of the final image (firstCount of them).
  std::array<uint8_t, 8> firstBytes{};
  uint8_t firstCount = 0;
};

// An INCLUDE or INCBIN line and the file it read.
struct Inclusion {
  Place place;  // the directive's operand (the whole line when not known)
  std::string uri;
};

// The result of one assembly.
struct Analysis {
  std::string mainPath;
  std::vector<SourceFile> files;  // files[0] is the main file
  std::vector<Diagnostic> diagnostics;
  int64_t errorCount = 0;
  int64_t warningCount = 0;
  bool stopped = false;        // a fatal stop (out of memory, a budget)
  int32_t outputSize = 0;      // bytes of the object file
  int32_t execAddress = 0;
  std::optional<int32_t> freeTotal;  // the FREE figure, when FREE was used
  std::vector<Definition> definitions;
  std::vector<Use> uses;
  std::vector<Listing> listings;  // sorted by file and line
  std::vector<Inclusion> inclusions;

  // The index of the file with this path, or -1.
  [[nodiscard]] int fileIndex(const std::string& path) const;
};

}  // namespace lsp
