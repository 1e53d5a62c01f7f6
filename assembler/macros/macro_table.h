#pragma once
// Macro definitions: a closed hash table of 997 slots mapping macro names to
// their stored lines, and the storing of a definition between MACRO and ENDM.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembler/core/assembler_state.h"
#include "common/ascii_case.h"

namespace karvelo {

inline constexpr int MACRO_SLOTS = 997;
// A name is looked for along at most this many slots of its probe sequence.
inline constexpr int MACRO_PROBES = 498;

// An argument reference in a stored line: "@n" for the argument's text, or
// "@@n" (a further "@" anywhere among the digits) for its value.
struct ArgumentReference {
  uint32_t start = 0;   // its first "@"
  uint32_t length = 0;  // up to the first character that is neither "@" nor a digit
  int16_t n = 0;        // the digits in signed 16-bit arithmetic (a long run wraps)
  bool value = false;
};

// How a stored line is laid out, noted when it is stored. While its label
// and operation hold no argument reference, substitution leaves them as they
// are, so the line needs no new split and its directive row is known.
struct LineShape {
  uint32_t operationStart = 0;  // the label ends one before
  uint32_t operandStart = 0;    // the operation ends one before
  uint32_t firstReference = 0;  // the line's references, in order, from here in the slot's list
  uint32_t referenceCount = 0;
  bool plainHead = false;      // no "@" in label or operation
  int16_t directiveRow = -1;  // the operation's directive row, when plainHead
  std::string expanded;       // the line as built last, which the next build begins from
};

struct MacroSlot {
  std::string name;                // empty: a free slot
  std::vector<std::string> lines;  // "label\toperation\toperand" per stored line
  std::vector<LineShape> shapes;   // one per line
  std::vector<ArgumentReference> references;  // of all its lines
};

// The arguments of one macro call.
struct MacroArguments {
  int16_t count = 0;        // values evaluated, 0 to 10
  std::string operandText;  // the call's operand as written
  std::array<int32_t, 10> values{};
  // Where the text of argument n lies in operandText, once it was asked for
  // (bit n - 1 of textKnown).
  uint16_t textKnown = 0;
  std::array<uint32_t, 10> textStart{};
  std::array<uint32_t, 10> textLength{};
  std::unique_ptr<MacroArguments> next;  // the enclosing call's record
};

// One expansion in progress.
struct MacroCall {
  int16_t savedIfDepth = 0;
  Owned<SymbolTable> savedLocals;  // the caller's local table
  // The body being replayed (macro's lines, unless a LOOP sent the call back
  // into an enclosing expansion's) and the index of its next line.
  const std::vector<std::string>* body = nullptr;
  MacroSlot* macro = nullptr;  // the shapes and references of the body's lines
  size_t nextLine = 0;
  std::unique_ptr<MacroCall> next;  // the enclosing expansion (the next spare, while spare)
  // While spare, the emptied arguments record and (in savedLocals) the local
  // table of the finished call, which the next call takes with it.
  std::unique_ptr<MacroArguments> spareArguments;
};

class MacroTable {
 public:
  MacroTable();
  ~MacroTable();
  int16_t currentSlot = -1;    // slot whose definition is being stored, or -1
  bool hasLastLine = false;    // the open definition has stored a line
  // MACRO_SLOTS entries once a definition was opened, each made when a
  // definition first takes it (null before): all 997 made at once would
  // touch about 100 KB of fresh memory.
  std::vector<std::unique_ptr<MacroSlot>> slots;
  int usedSlots = 0;             // slots that hold a name (no lookup is needed while 0)
  // The slot lookupMacro found last, or -1. A name, once defined, keeps its
  // slot for the rest of the run, so a name that equals this slot's is found
  // there without a probe.
  int lastFound = -1;
  std::unique_ptr<MacroArguments> argumentStack;
  std::unique_ptr<MacroCall> callStack;
  // Names that may be macros: a bit per first character and length (see
  // macroFilterPlace), set for every name ever defined. A name whose bit is
  // clear needs no probe while the table has too few names to be full along
  // any probe sequence.
  std::array<uint64_t, 64> nameFilter{};
  // Records of finished calls (spareCount of them), kept for the next calls
  // so that a macro called thousands of times does not allocate and free them
  // each time.
  std::unique_ptr<MacroCall> spareCalls;
  size_t spareCount = 0;
};

// Where a name stands along its probe sequence: its slot, the first free slot
// (where a new definition would go), or neither within MACRO_PROBES slots.
struct MacroProbe {
  enum Outcome { Found, Free, Full };
  Outcome outcome;
  int slot;  // -1 when Full
};
// Probes h, h+1, h+1+2, ... (modulo MACRO_SLOTS) from symbolHash(name).
[[nodiscard]] MacroProbe probeMacro(const MacroTable& table, std::string_view name);

// True when name is a defined macro (case ignored).
[[nodiscard]] bool findMacro(Assembler& a, std::string_view name);
// findMacro with its three outcomes told apart: after TableFull (reported as
// "Macro table full") a second lookup of the name reports it again.
// A macro's slot is stored in slot when one is given.
enum class MacroLookup { Macro, NotMacro, TableFull };
[[nodiscard]] MacroLookup lookupMacro(Assembler& a, std::string_view name, int* slot = nullptr);
// The word of nameFilter for a name that is not empty, from its first
// character (bit 5 set, which folds the case of a letter), and the bit there,
// from its length.
[[nodiscard]] inline std::pair<size_t, size_t> macroFilterPlace(std::string_view name) {
  return {(uint8_t(name.front()) | 0x20u) % 64, name.size() % 64};
}
// True when name is certainly not a macro and looking it up would report
// nothing; false when only lookupMacro can tell.
[[nodiscard]] inline bool surelyNoMacro(const MacroTable& table, std::string_view name) {
  // An empty name can never be a macro (an empty-named slot counts as free),
  // so blank lines never run into "Macro table full"; while no macro exists
  // no name can be one.
  if (name.empty() || table.usedSlots == 0) return true;
  // With fewer names than a probe sequence visits slots, every sequence
  // meets a free slot, so the table cannot be full for this name.
  const auto [word, bit] = macroFilterPlace(name);
  return table.usedSlots < MACRO_PROBES && !((table.nameFilter[word] >> bit) & 1);
}
// Appends the argument references of line from index from on to references.
void noteReferences(std::string_view line, size_t from, std::vector<ArgumentReference>& references);
// Opens a definition under name.
void beginMacroDefinition(Assembler& a, std::string_view name);
// Appends "label\toperation\toperand" to the open definition; directiveRow is
// the operation's directive row (-1 for none).
void storeMacroLine(Assembler& a, std::string_view label, std::string_view operation,
                    std::string_view operand, int directiveRow);
// Closes the open definition.
void endMacroDefinition(Assembler& a);

// MACRO, .MACRO (while statements are executed): the label names the macro.
void macroDirective(Assembler& a, std::string_view label, std::string_view operand);
// ENDM, .ENDM outside a definition.
void endmDirective(Assembler& a, std::string_view label, std::string_view operand);

}  // namespace karvelo
