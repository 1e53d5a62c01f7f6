#pragma once
// The keywords of Commodore BASIC V2 for the tokens 128 to 203, in token
// order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pembrix {

// The first and last token that stands for a keyword.
inline constexpr uint8_t FIRST_KEYWORD_TOKEN = 128;
inline constexpr uint8_t LAST_KEYWORD_TOKEN = 203;

// One token byte and its keyword (at most 15 characters, a 16-byte row).
struct KeywordRow {
  uint8_t token;
  std::string_view keyword;
};

// clang-format off
inline constexpr std::array<KeywordRow, 76> keywordTable{{
    {128, "END"},    {129, "FOR"},    {130, "NEXT"},   {131, "DATA"},   {132, "INPUT#"}, {133, "INPUT"},
    {134, "DIM"},    {135, "READ"},   {136, "LET"},    {137, "GOTO"},   {138, "RUN"},    {139, "IF"},
    {140, "RESTORE"},{141, "GOSUB"},  {142, "RETURN"}, {143, "REM"},
    {144, "STOP"},   {145, "ON"},     {146, "WAIT"},   {147, "LOAD"},   {148, "SAVE"},   {149, "VERIFY"},
    {150, "DEF"},    {151, "POKE"},   {152, "PRINT#"}, {153, "PRINT"},  {154, "CONT"},   {155, "LIST"},
    {156, "CLR"},    {157, "CMD"},    {158, "SYS"},    {159, "OPEN"},
    {160, "CLOSE"},  {161, "GET"},    {162, "NEW"},    {163, "TAB("},   {164, "TO"},     {165, "FN"},
    {166, "SPC("},   {167, "THEN"},   {168, "NOT"},    {169, "STEP"},   {170, "+"},      {171, "-"},
    {172, "*"},      {173, "/"},      {174, "^"},      {175, "AND"},
    {176, "OR"},     {177, ">"},      {178, "="},      {179, "<"},      {180, "SGN"},    {181, "INT"},
    {182, "ABS"},    {183, "USR"},    {184, "FRE"},    {185, "POS"},    {186, "SQR"},    {187, "RND"},
    {188, "LOG"},    {189, "EXP"},    {190, "COS"},    {191, "SIN"},
    {192, "TAN"},    {193, "ATN"},    {194, "PEEK"},   {195, "LEN"},    {196, "STR$"},   {197, "VAL"},
    {198, "ASC"},    {199, "CHR$"},   {200, "LEFT$"},  {201, "RIGHT$"}, {202, "MID$"},   {203, "GO"},
}};
// clang-format on

static_assert(keywordTable.size() == LAST_KEYWORD_TOKEN - FIRST_KEYWORD_TOKEN + 1, "one keyword per token");

// True when row i holds token 128 + i and every keyword is 1 to 15
// characters long; the table is indexed by token - 128.
[[nodiscard]] constexpr bool keywordsWellFormed() {
  for (size_t i = 0; i < keywordTable.size(); ++i) {
    if (keywordTable[i].token != FIRST_KEYWORD_TOKEN + i) return false;
    if (keywordTable[i].keyword.empty() || keywordTable[i].keyword.size() > 15) return false;
  }
  return true;
}
static_assert(keywordsWellFormed(), "keywords are in token order and fit 16-byte rows");

// The keyword of a token from FIRST_KEYWORD_TOKEN to LAST_KEYWORD_TOKEN.
[[nodiscard]] constexpr std::string_view keywordOf(uint8_t token) {
  return keywordTable[size_t(token - FIRST_KEYWORD_TOKEN)].keyword;
}

}  // namespace pembrix
