#include "assembler/driver/directive_table.h"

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

static_assert(sortedByName(), "the directive lookup needs the rows in byte order");

// The rows whose names begin with each character: first row and one past the
// last (equal when there are none), so that a search looks at those alone.
struct RowRange {
  uint8_t first = 0;
  uint8_t end = 0;
};

constexpr std::array<RowRange, 256> buildRanges() {
  std::array<RowRange, 256> ranges{};
  for (size_t i = rows.size(); i-- > 0;) {
    RowRange& r = ranges[static_cast<unsigned char>(rows[i].name[0])];
    if (r.end == 0) r.end = uint8_t(i + 1);
    r.first = uint8_t(i);
  }
  return ranges;
}

constexpr std::array<RowRange, 256> RANGES = buildRanges();
static_assert(namesFit(), "directive names hold 1 to 9 characters");

}  // namespace

const std::array<DirectiveEntry, DIRECTIVE_COUNT> directiveTable = rows;

int lookupDirective(std::string& operation) {
  common::toUpperAscii(operation);
  return findDirective(operation);
}

namespace {

// A name of up to nine characters as two numbers whose order is the names'
// byte order: the first eight characters, the first in the highest byte,
// and the ninth; zeros after the end.
struct PackedName {
  uint64_t first8 = 0;
  uint8_t ninth = 0;
  constexpr bool operator==(const PackedName&) const = default;
  constexpr bool operator<(const PackedName& other) const {
    return first8 != other.first8 ? first8 < other.first8 : ninth < other.ninth;
  }
};

constexpr PackedName packDirective(const char* name) {
  PackedName packed;
  for (size_t i = 0; i < 9 && name[i] != '\0'; ++i) {
    if (i < 8) {
      packed.first8 |= uint64_t(uint8_t(name[i])) << (56 - 8 * i);
    } else {
      packed.ninth = uint8_t(name[i]);
    }
  }
  return packed;
}

constexpr std::array<PackedName, DIRECTIVE_COUNT> buildPackedDirectives() {
  std::array<PackedName, DIRECTIVE_COUNT> packed{};
  for (size_t i = 0; i < DIRECTIVE_COUNT; ++i) packed[i] = packDirective(rows[i].name);
  return packed;
}

constexpr std::array<PackedName, DIRECTIVE_COUNT> PACKED_DIRECTIVES = buildPackedDirectives();

constexpr bool packedInOrder() {
  for (size_t i = 1; i < DIRECTIVE_COUNT; ++i) {
    if (!(PACKED_DIRECTIVES[i - 1] < PACKED_DIRECTIVES[i])) return false;
  }
  return true;
}
static_assert(packedInOrder(), "packed names keep the rows' byte order");

// For each first character, a bit for each length of the names that begin
// with it.
constexpr std::array<uint16_t, 256> buildNameLengths() {
  std::array<uint16_t, 256> lengths{};
  for (const DirectiveEntry& row : rows) {
    size_t length = 0;
    while (row.name[length] != '\0') ++length;
    lengths[static_cast<unsigned char>(row.name[0])] |= uint16_t(1u << length);
  }
  return lengths;
}

constexpr std::array<uint16_t, 256> NAME_LENGTHS = buildNameLengths();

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

// The row of "=", the directive of most assignment lines.
constexpr int equalsRow() {
  for (size_t i = 0; i < DIRECTIVE_COUNT; ++i) {
    if (rows[i].name[0] == '=' && rows[i].name[1] == '\0') return int(i);
  }
  return -1;
}
constexpr int EQUALS_ROW = equalsRow();
static_assert(EQUALS_ROW >= 0, "the table has a row for =");

}  // namespace

int findDirective(std::string_view operation) {
  if (operation.size() == 1 && operation[0] == '=') return EQUALS_ROW;
  if (operation.empty() || operation.size() > 9) return -1;
  // Upper-cased and packed; a zero byte ends the name, as it would end a
  // zero-terminated text.
  PackedName key;
  size_t length = 0;
  for (; length < operation.size() && operation[length] != '\0'; ++length) {
    uint8_t c = common::foldAscii(operation[length]);
    if (length < 8) {
      key.first8 |= uint64_t(c) << (56 - 8 * length);
    } else {
      key.ninth = c;
    }
  }
  const uint8_t first = uint8_t(key.first8 >> 56);
  // Most operations are mnemonics: no directive has their first letter and
  // length.
  if (!((NAME_LENGTHS[first] >> length) & 1u)) return -1;
  const RowRange& range = RANGES[first];
  int low = range.first, high = int(range.end) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    const PackedName& row = PACKED_DIRECTIVES[size_t(middle)];
    if (key == row) return middle;
    if (key < row) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return -1;
}

bool mayNameBlockDirective(std::string_view operation) {
  return operation.size() < 16 && !operation.empty() &&
         ((BLOCK_NAME_LENGTHS[common::foldAscii(operation[0])] >> operation.size()) & 1u);
}

}  // namespace karvelo
