#pragma once
// The names under which the lister writes character codes inside quoted
// strings. The text is in the PC character set, code page 437: the pound sign
// is the byte 0x9C and pi the byte 0xE3, both written as raw single bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pembrix {

// One character code and the text written for it inside quotes (at most 15
// characters, so that every name fits a 16-byte row).
struct CharNameRow {
  uint8_t code;
  std::string_view text;
};

// clang-format off
inline constexpr std::array<CharNameRow, 256> charNameTable{{
    {  0, "{CTRL-@}"},     {  1, "{CTRL-A}"},     {  2, "{CTRL-B}"},     {  3, "{CTRL-C}"},
    {  4, "{CTRL-D}"},     {  5, "{WHITE}"},      {  6, "{CTRL-F}"},     {  7, "{CTRL-G}"},
    {  8, "{DISABLE S-C}"}, {  9, "{ENABLE S-C}"}, { 10, "{CTRL-J}"},     { 11, "{CTRL-K}"},
    { 12, "{CTRL-L}"},     { 13, "{CR}"},         { 14, "{LOWER}"},      { 15, "{CTRL-O}"},
    { 16, "{CTRL-P}"},     { 17, "{DOWN}"},       { 18, "{RVS-ON}"},     { 19, "{HOME}"},
    { 20, "{DEL}"},        { 21, "{CTRL-U}"},     { 22, "{CTRL-V}"},     { 23, "{CTRL-W}"},
    { 24, "{CTRL-X}"},     { 25, "{CTRL-Y}"},     { 26, "{CTRL-Z}"},     { 27, "{27}"},
    { 28, "{RED}"},        { 29, "{RIGHT}"},      { 30, "{GREEN}"},      { 31, "{BLUE}"},
    { 32, " "},            { 33, "!"},            { 34, "\""},           { 35, "#"},
    { 36, "$"},            { 37, "%"},            { 38, "&"},            { 39, "'"},
    { 40, "("},            { 41, ")"},            { 42, "*"},            { 43, "+"},
    { 44, ","},            { 45, "-"},            { 46, "."},            { 47, "/"},
    { 48, "0"},            { 49, "1"},            { 50, "2"},            { 51, "3"},
    { 52, "4"},            { 53, "5"},            { 54, "6"},            { 55, "7"},
    { 56, "8"},            { 57, "9"},            { 58, ":"},            { 59, ";"},
    { 60, "<"},            { 61, "="},            { 62, ">"},            { 63, "?"},
    { 64, "@"},            { 65, "A"},            { 66, "B"},            { 67, "C"},
    { 68, "D"},            { 69, "E"},            { 70, "F"},            { 71, "G"},
    { 72, "H"},            { 73, "I"},            { 74, "J"},            { 75, "K"},
    { 76, "L"},            { 77, "M"},            { 78, "N"},            { 79, "O"},
    { 80, "P"},            { 81, "Q"},            { 82, "R"},            { 83, "S"},
    { 84, "T"},            { 85, "U"},            { 86, "V"},            { 87, "W"},
    { 88, "X"},            { 89, "Y"},            { 90, "Z"},            { 91, "["},
    { 92, "\x9C"},         { 93, "]"},            { 94, "^"},            { 95, "{<-}"},
    { 96, "{S-*}"},        { 97, "{S-A}"},        { 98, "{S-B}"},        { 99, "{S-C}"},
    {100, "{S-D}"},        {101, "{S-E}"},        {102, "{S-F}"},        {103, "{S-G}"},
    {104, "{S-H}"},        {105, "{S-I}"},        {106, "{S-J}"},        {107, "{S-K}"},
    {108, "{S-L}"},        {109, "{S-M}"},        {110, "{S-N}"},        {111, "{S-O}"},
    {112, "{S-P}"},        {113, "{S-Q}"},        {114, "{S-R}"},        {115, "{S-S}"},
    {116, "{S-T}"},        {117, "{S-U}"},        {118, "{S-V}"},        {119, "{S-W}"},
    {120, "{S-X}"},        {121, "{S-Y}"},        {122, "{S-Z}"},        {123, "{S-+}"},
    {124, "{C--}"},        {125, "{S--}"},        {126, "\xE3"},         {127, "{C-*}"},
    {128, "{128}"},        {129, "{ORANGE}"},     {130, "{130}"},        {131, "{131}"},
    {132, "{132}"},        {133, "{F1}"},         {134, "{F3}"},         {135, "{F5}"},
    {136, "{F7}"},         {137, "{F2}"},         {138, "{F4}"},         {139, "{F6}"},
    {140, "{F8}"},         {141, "{S-CR}"},       {142, "{UPPER}"},      {143, "{143}"},
    {144, "{BLACK}"},      {145, "{UP}"},         {146, "{RVS-OFF}"},    {147, "{CLEAR}"},
    {148, "{INSERT}"},     {149, "{BROWN}"},      {150, "{PINK}"},       {151, "{DKGREY}"},
    {152, "{MDGREY}"},     {153, "{LTGREEN}"},    {154, "{LTBLUE}"},     {155, "{LTGREY}"},
    {156, "{PURPLE}"},     {157, "{LEFT}"},       {158, "{YELLOW}"},     {159, "{CYAN}"},
    {160, "{S-SPACE}"},    {161, "{C-K}"},        {162, "{C-I}"},        {163, "{C-T}"},
    {164, "{C-@}"},        {165, "{C-G}"},        {166, "{C-+}"},        {167, "{C-M}"},
    {168, "{C-\x9C}"},     {169, "{S-\x9C}"},     {170, "{C-N}"},        {171, "{C-Q}"},
    {172, "{C-D}"},        {173, "{C-Z}"},        {174, "{C-S}"},        {175, "{C-P}"},
    {176, "{C-A}"},        {177, "{C-E}"},        {178, "{C-R}"},        {179, "{C-W}"},
    {180, "{C-H}"},        {181, "{C-J}"},        {182, "{C-L}"},        {183, "{C-Y}"},
    {184, "{C-U}"},        {185, "{C-O}"},        {186, "{S-@}"},        {187, "{C-F}"},
    {188, "{C-C}"},        {189, "{C-X}"},        {190, "{C-V}"},        {191, "{C-B}"},
    {192, "{S-*}"},        {193, "{S-A}"},        {194, "{S-B}"},        {195, "{S-C}"},
    {196, "{S-D}"},        {197, "{S-E}"},        {198, "{S-F}"},        {199, "{S-G}"},
    {200, "{S-H}"},        {201, "{S-I}"},        {202, "{S-J}"},        {203, "{S-K}"},
    {204, "{S-L}"},        {205, "{S-M}"},        {206, "{S-N}"},        {207, "{S-O}"},
    {208, "{S-P}"},        {209, "{S-Q}"},        {210, "{S-R}"},        {211, "{S-S}"},
    {212, "{S-T}"},        {213, "{S-U}"},        {214, "{S-V}"},        {215, "{S-W}"},
    {216, "{S-X}"},        {217, "{S-Y}"},        {218, "{S-Z}"},        {219, "{S-+}"},
    {220, "{C--}"},        {221, "{S--}"},        {222, "\xE3"},         {223, "{C-*}"},
    {224, "{S-SPACE}"},    {225, "{C-K}"},        {226, "{C-I}"},        {227, "{C-T}"},
    {228, "{C-@}"},        {229, "{C-G}"},        {230, "{C-+}"},        {231, "{C-M}"},
    {232, "{C-\x9C}"},     {233, "{S-\x9C}"},     {234, "{C-N}"},        {235, "{C-Q}"},
    {236, "{C-D}"},        {237, "{C-Z}"},        {238, "{C-S}"},        {239, "{C-P}"},
    {240, "{C-A}"},        {241, "{C-E}"},        {242, "{C-R}"},        {243, "{C-W}"},
    {244, "{C-H}"},        {245, "{C-J}"},        {246, "{C-L}"},        {247, "{C-Y}"},
    {248, "{C-U}"},        {249, "{C-O}"},        {250, "{S-@}"},        {251, "{C-F}"},
    {252, "{C-C}"},        {253, "{C-X}"},        {254, "{C-V}"},        {255, "\xE3"},
}};
// clang-format on

static_assert(charNameTable.size() == 256, "one name for every character code");

// True when row i holds code i and every name is 1 to 15 characters long; the
// table is indexed by the code.
[[nodiscard]] constexpr bool charNamesWellFormed() {
  for (size_t i = 0; i < charNameTable.size(); ++i) {
    if (charNameTable[i].code != i) return false;
    if (charNameTable[i].text.empty() || charNameTable[i].text.size() > 15) return false;
  }
  return true;
}
static_assert(charNamesWellFormed(), "character names are in code order and fit 16-byte rows");

}  // namespace pembrix
