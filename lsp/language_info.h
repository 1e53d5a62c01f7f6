#pragma once
// What hover and completion say about the language's own words: each
// directive's one-line summary with its aliases (the words of the manual
// page), and each instruction's addressing modes with their cycles.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

// One line of the manual page's list of directives: the names that mean the
// same, and what they do.
struct DirectiveGroup {
  const char* names;    // separated by single spaces
  const char* summary;  // as the manual page reads, its markup taken away
};

inline constexpr size_t DIRECTIVE_GROUP_COUNT = 39;
extern const std::array<DirectiveGroup, DIRECTIVE_GROUP_COUNT> directiveGroups;

// The group of a directive name (in any case); null when it is none.
[[nodiscard]] const DirectiveGroup* findDirectiveGroup(std::string_view name);

// The names of a group.
[[nodiscard]] std::vector<std::string> groupNames(const DirectiveGroup& group);

// The cycles of one instruction row of the assembler's opcode table, by its
// key (mnemonic and mode suffix, "LDA#").
struct CycleRow {
  const char* key;
  uint8_t cycles;
  // 1: one more when the indexed address crosses a page; 2: one more when
  // the branch is taken and another when it crosses a page.
  uint8_t extra;
};

inline constexpr size_t CYCLE_ROW_COUNT = 151;
extern const std::array<CycleRow, CYCLE_ROW_COUNT> cycleRows;

// The cycles of an opcode table key; nothing when there is no such row.
[[nodiscard]] std::optional<CycleRow> findCycles(std::string_view key);

// The name of an addressing mode suffix and how an operand of it is
// written ("#" gives "immediate" and "#nn"); operandSize tells an implied or
// relative row from an absolute one, as the opcode table's rows do.
struct ModeName {
  const char* name;
  const char* form;
};
[[nodiscard]] ModeName modeName(std::string_view suffix, int operandSize);

}  // namespace lsp
