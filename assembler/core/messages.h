#pragma once
// The assembler's error and warning messages. Each row holds its index and its
// text; callers name a message by the constant of its row.

#include <array>
#include <cstdint>

namespace karvelo {

struct MessageRow {
  int16_t index;
  const char* text;
};

// Error indices (reportError).
inline constexpr int16_t SYSTEM_ERROR = 0;
inline constexpr int16_t WRONG_SIZE = 1;
inline constexpr int16_t NOT_A_COMMAND = 2;
inline constexpr int16_t BRANCH_TOO_LONG = 3;
inline constexpr int16_t UNRECOGNISED_DIRECTIVE = 4;
inline constexpr int16_t REDEFINED_LABEL = 5;
inline constexpr int16_t SYMBOL_TABLE_FULL = 6;
inline constexpr int16_t LABEL_NOT_FOUND = 7;
inline constexpr int16_t EXPRESSION_ERROR = 8;
inline constexpr int16_t ENDM_WITHOUT_MACRO = 9;
inline constexpr int16_t MACRO_NOT_TERMINATED = 10;
inline constexpr int16_t MACRO_NOT_DEFINED = 11;
inline constexpr int16_t MACRO_TABLE_FULL = 12;
inline constexpr int16_t MACRO_DEFINITIONS_NESTED = 13;
inline constexpr int16_t NOT_ENOUGH_ENDIF = 14;
inline constexpr int16_t ENDIF_WITHOUT_IF = 15;
inline constexpr int16_t FORWARD_IN_VALUE_PARAMETER = 16;
inline constexpr int16_t FORWARD_IN_EQUATE = 17;
inline constexpr int16_t FORWARD_IN_ORG = 18;
inline constexpr int16_t FORWARD_IN_DS = 19;
inline constexpr int16_t FORWARD_IN_IF = 20;
inline constexpr int16_t MIXED_FORWARDS = 21;
inline constexpr int16_t UNKNOWN_CHARACTER = 22;
inline constexpr int16_t UNEXPECTED_TOKEN = 23;
inline constexpr int16_t BAD_BINARY_CHARACTER = 24;
inline constexpr int16_t BAD_HEX_CHARACTER = 25;
inline constexpr int16_t FILE_NOT_FOUND = 26;
inline constexpr int16_t FORWARD_IN_EXEC = 27;
inline constexpr int16_t NOT_ENOUGH_PARAMETERS = 28;
inline constexpr int16_t NOT_INSIDE_MACRO = 29;
inline constexpr int16_t NEGATIVE_PARAMETER = 30;
inline constexpr int16_t FORWARD_IN_REPEAT = 31;
inline constexpr int16_t USER_ERROR = 32;
inline constexpr int16_t BADLY_FORMED_STRINGS = 33;
inline constexpr int16_t LOOP_NOT_COMPLETED = 34;
inline constexpr int16_t MACRO_NOT_COMPLETED = 35;
inline constexpr int16_t LOOP_WITHOUT_DO = 36;
inline constexpr int16_t FORWARD_IN_LOOP = 37;
inline constexpr int16_t FORWARD_FROM_USER = 38;
inline constexpr int16_t BAD_RADIX = 39;
inline constexpr int16_t FORWARD_IN_FREE = 40;
inline constexpr int16_t FORWARD_IN_BANK = 41;
inline constexpr int16_t BANK_NOT_KNOWN = 42;
inline constexpr int16_t EXITM_OUTSIDE_MACRO = 43;
inline constexpr int16_t FORWARD_IN_DUMP = 44;
inline constexpr int16_t BAD_DUMP_PARAMETERS = 45;
inline constexpr int16_t BAD_NOFORWARD = 46;
inline constexpr int16_t FORWARDS_DISABLED = 47;
inline constexpr int16_t RSLIMIT_EXCEEDED = 48;

// Warning indices (reportWarning).
inline constexpr int16_t SYSTEM_BUG = 0;
inline constexpr int16_t USER_WARNING = 1;
inline constexpr int16_t PDS_NOT_SUPPORTED = 2;
inline constexpr int16_t ORG_TO_LOW_MEMORY = 3;
inline constexpr int16_t LISTINGS_NOT_SUPPORTED = 4;

// clang-format off
inline constexpr std::array<MessageRow, 49> errorMessages{{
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

inline constexpr std::array<MessageRow, 5> warningMessages{{
    {SYSTEM_BUG, "SYSTEM BUG"},
    {USER_WARNING, "USER WARNING"},
    {PDS_NOT_SUPPORTED, "PDS command not supported"},
    {ORG_TO_LOW_MEMORY, "ORG to low memory"},
    {LISTINGS_NOT_SUPPORTED, "Assembly listings not supported"},
}};
// clang-format on

namespace detail {
template <size_t N>
constexpr bool rowsInIndexOrder(const std::array<MessageRow, N>& rows) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].index != int16_t(i)) return false;
    size_t len = 0;
    while (rows[i].text[len] != '\0') ++len;
    if (len > 39) return false;  // a message row holds at most 39 characters
  }
  return true;
}
}  // namespace detail

static_assert(detail::rowsInIndexOrder(errorMessages), "error rows out of order or too long");
static_assert(detail::rowsInIndexOrder(warningMessages), "warning rows out of order or too long");

}  // namespace karvelo
