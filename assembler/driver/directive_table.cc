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

// clang-format off
constexpr std::array<DirectiveEntry, DIRECTIVE_COUNT> rows{{
    {".ASCII",    dbDirective,          1},
    {".BLOCK",    dsDirective,          1},
    {".BYTE",     byteDirective,        1},
    {".END",      endDirective,         2},
    {".ENDM",     endmDirective,       42},
    {".EQU",      equDirective,         3},
    {".INCLUDE",  enterInclude,         1},
    {".LIST",     listingDirective,     1},
    {".MACRO",    macroDirective,      32},
    {".ORG",      orgDirective,         1},
    {".RADIX",    radixDirective,       1},
    {".TEXT",     dbDirective,          1},
    {".WORD",     dwDirective,          1},
    {"=",         setDirective,         3},
    {"ASC",       dbDirective,          1},
    {"ASK",       askDirective,         3},
    {"BANK",      pdsDirective,         1},
    {"BYTE",      byteDirective,        1},
    {"CBM",       cbmDirective,         1},
    {"DB",        dbDirective,          1},
    {"DC",        dcDirective,          1},
    {"DEFB",      dbDirective,          1},
    {"DEFL",      setDirective,         3},
    {"DEFM",      dbDirective,          1},
    {"DEFS",      dsDirective,          1},
    {"DEFW",      dwDirective,          1},
    {"DFB",       dbDirective,          1},
    {"DFM",       dbDirective,          1},
    {"DFS",       dsDirective,          1},
    {"DFW",       dwDirective,          1},
    {"DH",        dhDirective,          1},
    {"DHIGH",     dhDirective,          1},
    {"DL",        dlDirective,          1},
    {"DLOAD",     pdsDirective,         1},
    {"DLOW",      dlDirective,          1},
    {"DM",        dbDirective,          1},
    {"DO",        doDirective,          2},
    {"DOWNLOAD",  pdsDirective,         1},
    {"DS",        dsDirective,          1},
    {"DUMP",      dumpDirective,        1},
    {"DW",        dwDirective,          1},
    {"EJECT",     listingDirective,     1},
    {"ELSE",      elseDirective,       26},
    {"END",       endDirective,         2},
    {"ENDIF",     endifDirective,      18},
    {"ENDM",      endmDirective,       42},
    {"EQU",       equDirective,         3},
    {"EQUATE",    equDirective,         3},
    {"EQUB",      dbDirective,          1},
    {"ERROR",     errorDirective,       1},
    {"EXEC",      execDirective,        1},
    {"EXITM",     exitmDirective,       1},
    {"FILE",      enterInclude,         1},
    {"FREE",      freeDirective,        1},
    {"HEX",       hexDirective,         1},
    {"IF",        ifDirective,         10},
    {"IFF",       iffDirective,        10},
    {"IFS",       ifsDirective,        10},
    {"INCBIN",    incbinDirective,      1},
    {"INCLUDE",   enterInclude,         1},
    {"LIST",      listingDirective,     1},
    {"LISTOPT",   listingDirective,     1},
    {"LLIST",     listingDirective,     1},
    {"LLST",      listingDirective,     1},
    {"LONG",      longDirective,        1},
    {"LOOP",      loopDirective,        2},
    {"LST",       listingDirective,     1},
    {"LSTOPT",    listingDirective,     1},
    {"MACRO",     macroDirective,      32},
    {"NOFORWARD", noforwardDirective,   1},
    {"ORG",       orgDirective,         1},
    {"OUTPUT",    outputDirective,      1},
    {"PAGE",      listingDirective,     1},
    {"PRINT",     printDirective,       1},
    {"PRINTER",   listingDirective,     1},
    {"QUERY",     queryDirective,       3},
    {"RADIX",     radixDirective,       1},
    {"REPEAT",    repeatDirective,      1},
    {"RS.B",      rsbDirective,         3},
    {"RS.W",      rswDirective,         3},
    {"RSRESET",   rsresetDirective,     1},
    {"RSSET",     rssetDirective,       1},
    {"SEND",      pdsDirective,         1},
    {"SKIP",      pdsDirective,         1},
    {"SKP",       listingDirective,     1},
    {"START",     execDirective,        1},
    {"STITLE",    listingDirective,     1},
    {"STR",       dbDirective,          1},
    {"STRING",    stringDirective,      1},
    {"SUBTITLE",  listingDirective,     1},
    {"SUBTTL",    listingDirective,     1},
    {"SYMBOL",    symbolDirective,      1},
    {"SYSTEM",    systemDirective,      1},
    {"TEXT",      dbDirective,          1},
    {"TITLE",     listingDirective,     1},
    {"TTL",       listingDirective,     1},
    {"UNTIL",     untilDirective,       2},
    {"WARNING",   warningDirective,     1},
    {"WIDTH",     listingDirective,     1},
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

}  // namespace karvelo
