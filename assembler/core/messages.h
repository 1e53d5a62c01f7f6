#pragma once
// The assembler's messages that count: errors, warnings and the failures
// to read or write a file. Each row holds its id and its text.

#include <array>
#include <cstdint>

namespace karvelo {

// An error and a warning are told apart by their types, so that one cannot
// be passed where the other is meant.
enum class ErrorId : int16_t {
  SYSTEM_ERROR,
  WRONG_SIZE,
  NOT_A_COMMAND,
  BRANCH_TOO_LONG,
  UNRECOGNISED_DIRECTIVE,
  REDEFINED_LABEL,
  SYMBOL_TABLE_FULL,
  LABEL_NOT_FOUND,
  EXPRESSION_ERROR,
  ENDM_WITHOUT_MACRO,
  MACRO_NOT_TERMINATED,
  MACRO_NOT_DEFINED,
  MACRO_TABLE_FULL,
  MACRO_DEFINITIONS_NESTED,
  NOT_ENOUGH_ENDIF,
  ENDIF_WITHOUT_IF,
  FORWARD_IN_VALUE_PARAMETER,
  FORWARD_IN_EQUATE,
  FORWARD_IN_ORG,
  FORWARD_IN_DS,
  FORWARD_IN_IF,
  MIXED_FORWARDS,
  UNKNOWN_CHARACTER,
  UNEXPECTED_TOKEN,
  BAD_BINARY_CHARACTER,
  BAD_HEX_CHARACTER,
  FILE_NOT_FOUND,
  FORWARD_IN_EXEC,
  NOT_ENOUGH_PARAMETERS,
  NOT_INSIDE_MACRO,
  NEGATIVE_PARAMETER,
  FORWARD_IN_REPEAT,
  USER_ERROR,
  BADLY_FORMED_STRINGS,
  LOOP_NOT_COMPLETED,
  MACRO_NOT_COMPLETED,
  LOOP_WITHOUT_DO,
  FORWARD_IN_LOOP,
  FORWARD_FROM_USER,
  BAD_RADIX,
  FORWARD_IN_FREE,
  FORWARD_IN_BANK,
  BANK_NOT_KNOWN,
  EXITM_OUTSIDE_MACRO,
  FORWARD_IN_DUMP,
  BAD_DUMP_PARAMETERS,
  BAD_NOFORWARD,
  FORWARDS_DISABLED,
  RSLIMIT_EXCEEDED,
};

enum class WarningId : int16_t {
  SYSTEM_BUG,
  USER_WARNING,
  PDS_NOT_SUPPORTED,
  ORG_TO_LOW_MEMORY,
  LISTINGS_NOT_SUPPORTED,
};

// The other messages that count as an error: a single line each, which
// names a file after the text when the row says so.
enum class FailureId : int16_t {
  CANNOT_READ_SOURCE,
  CANNOT_READ_BINARY,
  CANNOT_WRITE_OBJECT,
  CANNOT_WRITE_SYMBOLS,
  OUTPUT_OUTSIDE_IMAGE,
};

// The ids are named without their type where they are used.
using enum ErrorId;
using enum WarningId;
using enum FailureId;

template <typename Id>
struct MessageRow {
  Id id;
  const char* text;
};

struct FailureRow {
  FailureId id;
  const char* text;
  bool namesFile;  // the text is followed by the name of the file
};

// clang-format off
inline constexpr std::array<MessageRow<ErrorId>, 49> errorMessages{{
    {SYSTEM_ERROR, "SYSTEM ERROR"},
    {WRONG_SIZE, "Argument is the wrong size"},
    {NOT_A_COMMAND, "Operand is not a command"},
    {BRANCH_TOO_LONG, "Branch is too long"},
    {UNRECOGNISED_DIRECTIVE, "Unrecognised directive"},
    {REDEFINED_LABEL, "Redefined label"},
    {SYMBOL_TABLE_FULL, "Symbol table full"},
    {LABEL_NOT_FOUND, "Label not found"},
    {EXPRESSION_ERROR, "Error in expression"},
    {ENDM_WITHOUT_MACRO, "ENDM without MACRO"},
    {MACRO_NOT_TERMINATED, "MACRO not terminated with ENDM"},
    {MACRO_NOT_DEFINED, "Macro not defined"},
    {MACRO_TABLE_FULL, "Macro table full"},
    {MACRO_DEFINITIONS_NESTED, "MACRO definitions nested"},
    {NOT_ENOUGH_ENDIF, "Not enough ENDIF statements"},
    {ENDIF_WITHOUT_IF, "ENDIF without IF"},
    {FORWARD_IN_VALUE_PARAMETER, "Forward reference in @@parameter"},
    {FORWARD_IN_EQUATE, "Forward reference in EQUATE"},
    {FORWARD_IN_ORG, "Forward reference in ORG"},
    {FORWARD_IN_DS, "Forward reference in DS"},
    {FORWARD_IN_IF, "Forward reference in IF"},
    {MIXED_FORWARDS, "Mixing local and global forwardrefs"},
    {UNKNOWN_CHARACTER, "Unknown character"},
    {UNEXPECTED_TOKEN, "Unexpected token"},
    {BAD_BINARY_CHARACTER, "Bad character in binary constant"},
    {BAD_HEX_CHARACTER, "Bad character in hex constant"},
    {FILE_NOT_FOUND, "File not found"},
    {FORWARD_IN_EXEC, "Forward reference in EXEC"},
    {NOT_ENOUGH_PARAMETERS, "Macro does not have enough parameters"},
    {NOT_INSIDE_MACRO, "Not inside a macro"},
    {NEGATIVE_PARAMETER, "Negative parameter number"},
    {FORWARD_IN_REPEAT, "Forward reference in REPEAT"},
    {USER_ERROR, "USER ERROR"},
    {BADLY_FORMED_STRINGS, "Badly formed strings"},
    {LOOP_NOT_COMPLETED, "DO..LOOP/UNTIL not completed"},
    {MACRO_NOT_COMPLETED, "MACRO execution not completed"},
    {LOOP_WITHOUT_DO, "LOOP without DO"},
    {FORWARD_IN_LOOP, "Forward reference in DO..LOOP"},
    {FORWARD_FROM_USER, "Forward reference entered by user"},
    {BAD_RADIX, "Error in RADIX expression"},
    {FORWARD_IN_FREE, "Forward reference in FREE"},
    {FORWARD_IN_BANK, "Forward reference in BANK"},
    {BANK_NOT_KNOWN, "Bank of label not yet known"},
    {EXITM_OUTSIDE_MACRO, "EXITM outside of macro"},
    {FORWARD_IN_DUMP, "Forward reference in DUMP"},
    {BAD_DUMP_PARAMETERS, "Bad parameters for DUMP"},
    {BAD_NOFORWARD, "Bad parameter for NOFORWARD"},
    {FORWARDS_DISABLED, "Forward references disabled"},
    {RSLIMIT_EXCEEDED, "RSLIMIT exceeded"},
}};

inline constexpr std::array<MessageRow<WarningId>, 5> warningMessages{{
    {SYSTEM_BUG, "SYSTEM BUG"},
    {USER_WARNING, "USER WARNING"},
    {PDS_NOT_SUPPORTED, "PDS command not supported"},
    {ORG_TO_LOW_MEMORY, "ORG to low memory"},
    {LISTINGS_NOT_SUPPORTED, "Assembly listings not supported"},
}};

inline constexpr std::array<FailureRow, 5> failureMessages{{
    {CANNOT_READ_SOURCE,   "Cannot read file",                            true},
    {CANNOT_READ_BINARY,   "Cannot read binary file",                     true},
    {CANNOT_WRITE_OBJECT,  "Cannot write to file",                        true},
    {CANNOT_WRITE_SYMBOLS, "Cannot write symbols to file",                true},
    {OUTPUT_OUTSIDE_IMAGE, "Output outside the memory image $0200-$FFFF", false},
}};
// clang-format on

namespace detail {
template <typename Row, size_t N>
constexpr bool rowsInIndexOrder(const std::array<Row, N>& rows, size_t longest) {
  for (size_t i = 0; i < N; ++i) {
    if (size_t(rows[i].id) != i) return false;
    size_t len = 0;
    while (rows[i].text[len] != '\0') ++len;
    if (len > longest) return false;
  }
  return true;
}
}  // namespace detail

static_assert(size_t(RSLIMIT_EXCEEDED) + 1 == errorMessages.size() &&
              size_t(LISTINGS_NOT_SUPPORTED) + 1 == warningMessages.size() &&
              size_t(OUTPUT_OUTSIDE_IMAGE) + 1 == failureMessages.size(), "a row for every id");
// An error or warning row holds at most 39 characters.
static_assert(detail::rowsInIndexOrder(errorMessages, 39), "error rows out of order or too long");
static_assert(detail::rowsInIndexOrder(warningMessages, 39), "warning rows out of order or too long");
static_assert(detail::rowsInIndexOrder(failureMessages, 60), "failure rows out of order");

}  // namespace karvelo
