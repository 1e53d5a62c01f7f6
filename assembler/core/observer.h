#pragma once
// What an assembly does, as it does it, for a program that drives the engine
// and wants to know more than its messages (a language server, say): where
// each label is defined and used, the macros and their calls, the bytes of
// each statement and the files INCLUDE and INCBIN read. A run has no
// observer unless whatever drives it sets one (Assembler::observer); every
// call site tests for it first, so a run without one does nothing more.
//
// File names are the current source file as the run names it, lines its
// one-based line numbers (inside a macro expansion: the line of the call).
// Columns are byte offsets in the current line's text, -1 where the text
// named is not part of it (a copy the engine made).

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace karvelo {

enum class DefinitionKind : uint8_t {
  Label,     // a label of a statement: the location counter
  Equate,    // EQU
  Variable,  // = and DEFL: may be set again
  Counter,   // RS.B and RS.W: the RS counter
};

struct LabelDefinition {
  std::string_view name;  // without the "!" of a local label
  bool local = false;
  // 0 for a global label; for a local one, the number of its local scope.
  uint64_t scope = 0;
  int32_t value = 0;
  DefinitionKind kind = DefinitionKind::Label;
  std::string_view fileName;
  uint16_t line = 0;
  int column = -1;  // where the name (its "!" included) starts
  bool inMacro = false;
};

struct LabelUse {
  std::string_view name;  // without the "!" of a local label
  bool local = false;
  uint64_t scope = 0;  // as for a definition
  std::string_view fileName;
  uint16_t line = 0;
  int column = -1;  // the name's columns in the line (the "!" not included)
  int endColumn = -1;
  bool inMacro = false;
};

// A statement that moved the output on.
struct Emission {
  std::string_view fileName;
  uint16_t line = 0;
  int32_t address = 0;    // the location counter before the statement
  int32_t fillIndex = 0;  // the output index of its first byte
  int32_t count = 0;      // how many bytes
  bool inMacro = false;   // a line of a macro expansion (line is the call's)
};

enum class InclusionKind : uint8_t { Include, Binary };

class AssemblyObserver {
 public:
  virtual ~AssemblyObserver() = default;

  virtual void labelDefined(const LabelDefinition&) {}
  virtual void labelUsed(const LabelUse&) {}
  // A MACRO line; its body lines follow it.
  virtual void macroDefined(std::string_view /*name*/, std::string_view /*fileName*/, uint16_t /*line*/) {}
  // A call of a macro, and the end of its expansion.
  virtual void macroCalled(std::string_view /*name*/, std::string_view /*fileName*/, uint16_t /*line*/,
                           int /*column*/) {}
  virtual void macroEnded() {}
  // The line of the innermost expansion about to run: its index in the body
  // and its text after substitution.
  virtual void macroLine(size_t /*index*/, std::string_view /*text*/) {}
  // A DO line, and the end of its block after the last pass.
  virtual void loopStarted(std::string_view /*fileName*/, uint16_t /*line*/) {}
  virtual void loopEnded() {}
  virtual void bytesEmitted(const Emission&) {}
  // An INCLUDE or INCBIN line about to read the file its operand names
  // (the operand's columns).
  virtual void fileOpened(InclusionKind /*kind*/, std::string_view /*name*/, std::string_view /*fileName*/,
                          uint16_t /*line*/, int /*column*/, int /*endColumn*/) {}
  // A forward reference recorded at a line: the number returned comes back
  // to resolvingReference when the reference is evaluated again.
  virtual uint32_t forwardReference(std::string_view /*fileName*/, uint16_t /*line*/, bool /*inMacro*/) { return 0; }
  virtual void resolvingReference(uint32_t /*reference*/) {}

  // The local scopes. A local table starts a new scope when it is made or
  // emptied (a global label, a new pass of a loop, an include, a macro
  // expansion); each gets a number of its own.
  void scopeBegins(const void* table) { scopes_[table] = ++lastScope_; }
  [[nodiscard]] uint64_t scopeOf(const void* table) const {
    auto it = scopes_.find(table);
    return it == scopes_.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<const void*, uint64_t> scopes_;
  uint64_t lastScope_ = 0;
};

// The column where view starts in line, or -1 when it lies outside it.
[[nodiscard]] inline int columnIn(std::string_view line, std::string_view view) {
  const auto begin = reinterpret_cast<uintptr_t>(line.data());
  const auto at = reinterpret_cast<uintptr_t>(view.data());
  if (at < begin || at + view.size() > begin + line.size()) return -1;
  return int(at - begin);
}

}  // namespace karvelo
