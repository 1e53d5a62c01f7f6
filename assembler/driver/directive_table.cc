#include "assembler/driver/directive_table.h"

#include <algorithm>
#include <cstring>

#include "assembler/directives/conditionals.h"
#include "assembler/directives/console.h"
#include "assembler/directives/data.h"
#include "assembler/directives/equates.h"
#include "assembler/directives/repetition.h"
#include "assembler/driver/run.h"
#include "assembler/macros/expansion.h"
#include "assembler/macros/macro_table.h"
#include "assembler/source/source_reader.h"
#include "common/file_names.h"

namespace karvelo {

namespace {

using enum CallForm;
using enum BlockClass;

// clang-format off
constexpr std::array<DirectiveEntry, DIRECTIVE_COUNT> rows{{
    {".ASCII",    dbDirective,          Repeatable, Plain},
    {".BLOCK",    dsDirective,          Repeatable, Plain},
    {".BYTE",     byteDirective,        Repeatable, Plain},
    {".END",      endDirective,         Once,       Plain},
    {".ENDM",     endmDirective,        Once,       Endm},
    {".EQU",      equDirective,         TakesLabel, Plain},
    {".INCLUDE",  enterInclude,         Repeatable, Plain},
    {".LIST",     listingDirective,     Repeatable, Plain},
    {".MACRO",    macroDirective,       TakesLabel, Macro},
    {".ORG",      orgDirective,         Repeatable, Plain},
    {".RADIX",    radixDirective,       Repeatable, Plain},
    {".TEXT",     dbDirective,          Repeatable, Plain},
    {".WORD",     dwDirective,          Repeatable, Plain},
    {"=",         setDirective,         TakesLabel, Plain},
    {"ASC",       dbDirective,          Repeatable, Plain},
    {"ASK",       askDirective,         TakesLabel, Plain},
    {"BANK",      pdsDirective,         Repeatable, Plain},
    {"BYTE",      byteDirective,        Repeatable, Plain},
    {"CBM",       cbmDirective,         Repeatable, Plain},
    {"DB",        dbDirective,          Repeatable, Plain},
    {"DC",        dcDirective,          Repeatable, Plain},
    {"DEFB",      dbDirective,          Repeatable, Plain},
    {"DEFL",      setDirective,         TakesLabel, Plain},
    {"DEFM",      dbDirective,          Repeatable, Plain},
    {"DEFS",      dsDirective,          Repeatable, Plain},
    {"DEFW",      dwDirective,          Repeatable, Plain},
    {"DFB",       dbDirective,          Repeatable, Plain},
    {"DFM",       dbDirective,          Repeatable, Plain},
    {"DFS",       dsDirective,          Repeatable, Plain},
    {"DFW",       dwDirective,          Repeatable, Plain},
    {"DH",        dhDirective,          Repeatable, Plain},
    {"DHIGH",     dhDirective,          Repeatable, Plain},
    {"DL",        dlDirective,          Repeatable, Plain},
    {"DLOAD",     pdsDirective,         Repeatable, Plain},
    {"DLOW",      dlDirective,          Repeatable, Plain},
    {"DM",        dbDirective,          Repeatable, Plain},
    {"DO",        doDirective,          Once,       Plain},
    {"DOWNLOAD",  pdsDirective,         Repeatable, Plain},
    {"DS",        dsDirective,          Repeatable, Plain},
    {"DUMP",      dumpDirective,        Repeatable, Plain},
    {"DW",        dwDirective,          Repeatable, Plain},
    {"EJECT",     listingDirective,     Repeatable, Plain},
    {"ELSE",      elseDirective,        Once,       Else},
    {"END",       endDirective,         Once,       Plain},
    {"ENDIF",     endifDirective,       Once,       Endif},
    {"ENDM",      endmDirective,        Once,       Endm},
    {"EQU",       equDirective,         TakesLabel, Plain},
    {"EQUATE",    equDirective,         TakesLabel, Plain},
    {"EQUB",      dbDirective,          Repeatable, Plain},
    {"ERROR",     errorDirective,       Repeatable, Plain},
    {"EXEC",      execDirective,        Repeatable, Plain},
    {"EXITM",     exitmDirective,       Repeatable, Plain},
    {"FILE",      enterInclude,         Repeatable, Plain},
    {"FREE",      freeDirective,        Repeatable, Plain},
    {"HEX",       hexDirective,         Repeatable, Plain},
    {"IF",        ifDirective,          Once,       If},
    {"IFF",       iffDirective,         Once,       If},
    {"IFS",       ifsDirective,         Once,       If},
    {"INCBIN",    incbinDirective,      Repeatable, Plain},
    {"INCLUDE",   enterInclude,         Repeatable, Plain},
    {"LIST",      listingDirective,     Repeatable, Plain},
    {"LISTOPT",   listingDirective,     Repeatable, Plain},
    {"LLIST",     listingDirective,     Repeatable, Plain},
    {"LLST",      listingDirective,     Repeatable, Plain},
    {"LONG",      longDirective,        Repeatable, Plain},
    {"LOOP",      loopDirective,        Once,       Plain},
    {"LST",       listingDirective,     Repeatable, Plain},
    {"LSTOPT",    listingDirective,     Repeatable, Plain},
    {"MACRO",     macroDirective,       TakesLabel, Macro},
    {"NOFORWARD", noforwardDirective,   Repeatable, Plain},
    {"ORG",       orgDirective,         Repeatable, Plain},
    {"OUTPUT",    outputDirective,      Repeatable, Plain},
    {"PAGE",      listingDirective,     Repeatable, Plain},
    {"PRINT",     printDirective,       Repeatable, Plain},
    {"PRINTER",   listingDirective,     Repeatable, Plain},
    {"QUERY",     queryDirective,       TakesLabel, Plain},
    {"RADIX",     radixDirective,       Repeatable, Plain},
    {"REPEAT",    repeatDirective,      Repeatable, Plain},
    {"RS.B",      rsbDirective,         TakesLabel, Plain},
    {"RS.W",      rswDirective,         TakesLabel, Plain},
    {"RSRESET",   rsresetDirective,     Repeatable, Plain},
    {"RSSET",     rssetDirective,       Repeatable, Plain},
    {"SEND",      pdsDirective,         Repeatable, Plain},
    {"SKIP",      pdsDirective,         Repeatable, Plain},
    {"SKP",       listingDirective,     Repeatable, Plain},
    {"START",     execDirective,        Repeatable, Plain},
    {"STITLE",    listingDirective,     Repeatable, Plain},
    {"STR",       dbDirective,          Repeatable, Plain},
    {"STRING",    stringDirective,      Repeatable, Plain},
    {"SUBTITLE",  listingDirective,     Repeatable, Plain},
    {"SUBTTL",    listingDirective,     Repeatable, Plain},
    {"SYMBOL",    symbolDirective,      Repeatable, Plain},
    {"SYSTEM",    systemDirective,      Repeatable, Plain},
    {"TEXT",      dbDirective,          Repeatable, Plain},
    {"TITLE",     listingDirective,     Repeatable, Plain},
    {"TTL",       listingDirective,     Repeatable, Plain},
    {"UNTIL",     untilDirective,       Once,       Plain},
    {"WARNING",   warningDirective,     Repeatable, Plain},
    {"WIDTH",     listingDirective,     Repeatable, Plain},
}};
// clang-format on

constexpr int compareNames(const char* x, const char* y) {
  while (*x != '\0' && *x == *y) {
    ++x;
    ++y;
  }
  return static_cast<unsigned char>(*x) - static_cast<unsigned char>(*y);
}

constexpr bool sortedByName() {
  for (size_t i = 1; i < rows.size(); ++i) {
    if (compareNames(rows[i - 1].name, rows[i].name) >= 0) return false;
  }
  return true;
}

constexpr bool namesFit() {
  for (const DirectiveEntry& row : rows) {
    size_t len = 0;
    while (row.name[len] != '\0') ++len;
    if (len == 0 || len > 9) return false;
  }
  return true;
}

static_assert(sortedByName(), "the directive rows are kept in byte order");
static_assert(namesFit(), "directive names hold 1 to 9 characters");

}  // namespace

const std::array<DirectiveEntry, DIRECTIVE_COUNT> directiveTable = rows;

int lookupDirective(std::string& operation) {
  common::toUpperAscii(operation);
  return findDirective(operation);
}

namespace {

// The first eight bytes of an operation of n (1 to 9) bytes as they are,
// the first in the lowest byte, zeros after the end.
[[gnu::always_inline]] inline uint64_t firstEight(const char* p, size_t n) {
  uint64_t x;
  if (n >= 8) {
    std::memcpy(&x, p, 8);
  } else if (n >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    x = low | uint64_t(high) << (8 * (n - 4));
  } else {
    uint16_t low = uint8_t(p[0]);
    if (n >= 2) std::memcpy(&low, p, 2);
    x = low | uint64_t(uint8_t(p[n - 1])) << (8 * (n - 1));
  }
  return x;
}

// A directive's name packed as firstEight packs an operation, with bit 5 set
// in each byte that holds a letter, those bits, and its ninth character (or
// zero): an operation names the directive when it differs from the name in
// those bits alone.
struct DirectiveKey {
  uint64_t first8 = 0;
  uint64_t letters = 0;
  uint8_t ninth = 0;
};

constexpr std::array<DirectiveKey, DIRECTIVE_COUNT> buildDirectiveKeys() {
  std::array<DirectiveKey, DIRECTIVE_COUNT> keys{};
  for (size_t row = 0; row < DIRECTIVE_COUNT; ++row) {
    const char* name = rows[row].name;
    size_t i = 0;
    for (; i < 8 && name[i] != '\0'; ++i) {
      keys[row].first8 |= uint64_t(uint8_t(name[i])) << (8 * i);
      if (name[i] >= 'A' && name[i] <= 'Z') keys[row].letters |= uint64_t(0x20) << (8 * i);
    }
    if (i == 8) keys[row].ninth = uint8_t(name[8]);
    keys[row].first8 |= keys[row].letters;
  }
  return keys;
}

constexpr std::array<DirectiveKey, DIRECTIVE_COUNT> DIRECTIVE_KEYS = buildDirectiveKeys();

// The rows by name in a table where each name has a slot of its own (-1
// free); the slot does not depend on the case of the letters.
constexpr size_t DIRECTIVE_SLOTS = 512;
constexpr size_t directiveSlot(uint64_t first8) {
  return size_t(((first8 | 0x2020202020202020ull) * 0x3A41AC5D883035E7ull) >> 55);
}

constexpr std::array<int8_t, DIRECTIVE_SLOTS> buildDirectiveSlots() {
  std::array<int8_t, DIRECTIVE_SLOTS> slots{};
  for (int8_t& slot : slots) slot = -1;
  for (size_t i = 0; i < DIRECTIVE_COUNT; ++i) {
    int8_t& slot = slots[directiveSlot(DIRECTIVE_KEYS[i].first8)];
    if (slot >= 0) throw "two directive names share a slot";  // (stops the build)
    slot = int8_t(i);
  }
  return slots;
}

constexpr std::array<int8_t, DIRECTIVE_SLOTS> DIRECTIVE_SLOT_ROWS = buildDirectiveSlots();

// For each first character, a bit for each length from that of a name of a
// block directive that begins with it up to nine: an operation no longer
// than nine (or cut short by a zero byte) can only then be one.
constexpr std::array<uint16_t, 256> buildBlockNameLengths() {
  std::array<uint16_t, 256> lengths{};
  for (const DirectiveEntry& row : rows) {
    size_t length = 0;
    while (row.name[length] != '\0') ++length;
    if (row.block != Plain) lengths[static_cast<unsigned char>(row.name[0])] |= uint16_t((0x3FFu >> length) << length);
  }
  return lengths;
}

constexpr std::array<uint16_t, 256> BLOCK_NAME_LENGTHS = buildBlockNameLengths();

static_assert(rows[EQUALS_ROW].name[0] == '=' && rows[EQUALS_ROW].name[1] == '\0', "the row of = is known");

constexpr uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull;

// The row of operation up to its first zero byte.
[[gnu::noinline]] int findCut(std::string_view operation) {
  return findDirective(operation.substr(0, operation.find('\0')));
}

}  // namespace

int findNamedDirective(std::string_view operation) {
  if (operation.empty() || operation.size() > 9) return -1;
  const uint64_t first8 = firstEight(operation.data(), operation.size());
  if (const int row = DIRECTIVE_SLOT_ROWS[directiveSlot(first8)]; row >= 0) {
    const DirectiveKey& key = DIRECTIVE_KEYS[size_t(row)];
    const uint8_t ninth = operation.size() == 9 ? common::foldAscii(operation[8]) : 0;
    if ((first8 | key.letters) == key.first8 && ninth == key.ninth) return row;
  }
  // A zero byte ends the name, as it would end a zero-terminated text. (A
  // byte is marked only when it or a byte before it is zero.)
  const size_t n = std::min<size_t>(operation.size(), 8);
  const bool zero = ((first8 - ONES) & ~first8 & HIGH & (~uint64_t(0) >> (64 - 8 * n))) != 0;
  return zero ? findCut(operation) : -1;
}

bool mayNameBlockDirective(std::string_view operation) {
  return operation.size() < 16 && !operation.empty() &&
         ((BLOCK_NAME_LENGTHS[common::foldAscii(operation[0])] >> operation.size()) & 1u);
}

}  // namespace karvelo
