#pragma once
// The tokens cbmfile treats apart, found by their keywords in the lister's
// keyword table, so that the table stays the one home of the token values.

#include <cstdint>
#include <string_view>

#include "basiclist/keyword_table.h"

namespace cbmfile {

// The token of a keyword of the table; 0 when the table has no such keyword.
[[nodiscard]] constexpr uint8_t tokenOf(std::string_view keyword) {
  for (const pembrix::KeywordRow& row : pembrix::keywordTable) {
    if (row.keyword == keyword) return row.token;
  }
  return 0;
}

inline constexpr uint8_t DATA_TOKEN = tokenOf("DATA");
inline constexpr uint8_t REM_TOKEN = tokenOf("REM");
inline constexpr uint8_t PRINT_TOKEN = tokenOf("PRINT");
inline constexpr uint8_t SYS_TOKEN = tokenOf("SYS");
static_assert(DATA_TOKEN != 0 && REM_TOKEN != 0 && PRINT_TOKEN != 0 && SYS_TOKEN != 0, "keywords in the table");

// The pi character outside quotes, a token of its own.
inline constexpr uint8_t PI_TOKEN = 255;

inline constexpr uint8_t QUOTE = '"';

}  // namespace cbmfile
