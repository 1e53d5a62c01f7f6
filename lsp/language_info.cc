#include "lsp/language_info.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace lsp {

// clang-format off
constexpr std::array<DirectiveGroup, DIRECTIVE_GROUP_COUNT> directiveGroups{{
    {"DB .ASCII .TEXT ASC DEFB DEFM DFB DFM DM EQUB STR TEXT", "bytes and strings (PETSCII)"},
    {"BYTE .BYTE", "as DB; an empty operand gives one zero byte"},
    {"STRING", "strings followed by a zero byte"},
    {"DC", "strings whose last character has bit 7 set"},
    {"CBM", "strings as Commodore screen codes"},
    {"DW .WORD DEFW DFW", "16-bit words, low byte first"},
    {"DL DLOW", "low bytes of words"},
    {"DH DHIGH", "high bytes of words"},
    {"HEX", "pairs of hexadecimal digits"},
    {"DS .BLOCK DEFS DFS", "count[,fill] bytes"},
    {"EQU .EQU EQUATE", "define the label with a value"},
    {"= DEFL", "set the label; it may be set again"},
    {"ORG .ORG", "address[,location]"},
    {"RADIX .RADIX", "default number base (H, D, O, B or 1 to 16)"},
    {"RSRESET RSSET RS.B RS.W", "the structure offset counter and its limit"},
    {"EXEC START", "the execution address"},
    {"FREE", "add to the free-space figure of the statistics line"},
    {"NOFORWARD", "GLOBAL, LOCAL or CANCEL: refuse forward references"},
    {"LONG", "the next instruction takes its absolute form"},
    {"BANK DLOAD DOWNLOAD SEND SKIP", "accepted with a warning"},
    {"END .END", "end of the source, with an optional execution address"},
    {"IF", "assemble when the expression is not zero"},
    {"IFF", "assemble when the expression uses a label not yet defined"},
    {"IFS", "assemble when a later bracketed string equals the first: [a][b][a]"},
    {"ELSE ENDIF", "the other branch; the end of the block"},
    {"REPEAT", "execute the next statement n times"},
    {"DO LOOP UNTIL", "DO n ... LOOP, or DO ... UNTIL condition"},
    {"MACRO .MACRO ENDM .ENDM", "define a macro named by the label of the MACRO line"},
    {"EXITM", "leave the current expansion"},
    {"INCLUDE FILE .INCLUDE", "read another source file"},
    {"INCBIN", "insert a binary file"},
    {"DUMP", "file,start,end: write a stretch of the assembled memory to a file"},
    {"OUTPUT SYMBOL", "name the object file or the symbol file"},
    {"ASK", "ask a yes/no question; the label gets 1 or 0"},
    {"QUERY", "read an expression typed by the user into the label"},
    {"SYSTEM", "run a command line through the shell"},
    {"PRINT", "print texts and values"},
    {"ERROR WARNING", "report a user error or warning"},
    {".LIST EJECT LIST LISTOPT LLIST LLST LST LSTOPT PAGE PRINTER SKP STITLE SUBTITLE SUBTTL TITLE TTL WIDTH",
     "accepted with a warning: no listing is made"},
}};

constexpr std::array<CycleRow, CYCLE_ROW_COUNT> cycleRows{{
    {"ADC",    4, 0},
    {"ADC#",   2, 0},
    {"ADCIX",  6, 0},
    {"ADCIY",  5, 1},
    {"ADCX",   4, 1},
    {"ADCXZ",  4, 0},
    {"ADCY",   4, 1},
    {"ADCZ",   3, 0},
    {"AND",    4, 0},
    {"AND#",   2, 0},
    {"ANDIX",  6, 0},
    {"ANDIY",  5, 1},
    {"ANDX",   4, 1},
    {"ANDXZ",  4, 0},
    {"ANDY",   4, 1},
    {"ANDZ",   3, 0},
    {"ASL",    6, 0},
    {"ASLA",   2, 0},
    {"ASLX",   7, 0},
    {"ASLXZ",  6, 0},
    {"ASLZ",   5, 0},
    {"BCC",    2, 2},
    {"BCS",    2, 2},
    {"BEQ",    2, 2},
    {"BIT",    4, 0},
    {"BITZ",   3, 0},
    {"BMI",    2, 2},
    {"BNE",    2, 2},
    {"BPL",    2, 2},
    {"BRK",    7, 0},
    {"BVC",    2, 2},
    {"BVS",    2, 2},
    {"CLC",    2, 0},
    {"CLD",    2, 0},
    {"CLI",    2, 0},
    {"CLV",    2, 0},
    {"CMP",    4, 0},
    {"CMP#",   2, 0},
    {"CMPIX",  6, 0},
    {"CMPIY",  5, 1},
    {"CMPX",   4, 1},
    {"CMPXZ",  4, 0},
    {"CMPY",   4, 1},
    {"CMPZ",   3, 0},
    {"CPX",    4, 0},
    {"CPX#",   2, 0},
    {"CPXZ",   3, 0},
    {"CPY",    4, 0},
    {"CPY#",   2, 0},
    {"CPYZ",   3, 0},
    {"DEC",    6, 0},
    {"DECX",   7, 0},
    {"DECXZ",  6, 0},
    {"DECZ",   5, 0},
    {"DEX",    2, 0},
    {"DEY",    2, 0},
    {"EOR",    4, 0},
    {"EOR#",   2, 0},
    {"EORIX",  6, 0},
    {"EORIY",  5, 1},
    {"EORX",   4, 1},
    {"EORXZ",  4, 0},
    {"EORY",   4, 1},
    {"EORZ",   3, 0},
    {"INC",    6, 0},
    {"INCX",   7, 0},
    {"INCXZ",  6, 0},
    {"INCZ",   5, 0},
    {"INX",    2, 0},
    {"INY",    2, 0},
    {"JMP",    3, 0},
    {"JMPIA",  5, 0},
    {"JSR",    6, 0},
    {"LDA",    4, 0},
    {"LDA#",   2, 0},
    {"LDAIX",  6, 0},
    {"LDAIY",  5, 1},
    {"LDAX",   4, 1},
    {"LDAXZ",  4, 0},
    {"LDAY",   4, 1},
    {"LDAZ",   3, 0},
    {"LDX",    4, 0},
    {"LDX#",   2, 0},
    {"LDXY",   4, 1},
    {"LDXYZ",  4, 0},
    {"LDXZ",   3, 0},
    {"LDY",    4, 0},
    {"LDY#",   2, 0},
    {"LDYX",   4, 1},
    {"LDYXZ",  4, 0},
    {"LDYZ",   3, 0},
    {"LSR",    6, 0},
    {"LSRA",   2, 0},
    {"LSRX",   7, 0},
    {"LSRXZ",  6, 0},
    {"LSRZ",   5, 0},
    {"NOP",    2, 0},
    {"ORA",    4, 0},
    {"ORA#",   2, 0},
    {"ORAIX",  6, 0},
    {"ORAIY",  5, 1},
    {"ORAX",   4, 1},
    {"ORAXZ",  4, 0},
    {"ORAY",   4, 1},
    {"ORAZ",   3, 0},
    {"PHA",    3, 0},
    {"PHP",    3, 0},
    {"PLA",    4, 0},
    {"PLP",    4, 0},
    {"ROL",    6, 0},
    {"ROLA",   2, 0},
    {"ROLX",   7, 0},
    {"ROLXZ",  6, 0},
    {"ROLZ",   5, 0},
    {"ROR",    6, 0},
    {"RORA",   2, 0},
    {"RORX",   7, 0},
    {"RORXZ",  6, 0},
    {"RORZ",   5, 0},
    {"RTI",    6, 0},
    {"RTS",    6, 0},
    {"SBC",    4, 0},
    {"SBC#",   2, 0},
    {"SBCIX",  6, 0},
    {"SBCIY",  5, 1},
    {"SBCX",   4, 1},
    {"SBCXZ",  4, 0},
    {"SBCY",   4, 1},
    {"SBCZ",   3, 0},
    {"SEC",    2, 0},
    {"SED",    2, 0},
    {"SEI",    2, 0},
    {"STA",    4, 0},
    {"STAIX",  6, 0},
    {"STAIY",  6, 0},
    {"STAX",   5, 0},
    {"STAXZ",  4, 0},
    {"STAY",   5, 0},
    {"STAZ",   3, 0},
    {"STX",    4, 0},
    {"STXYZ",  4, 0},
    {"STXZ",   3, 0},
    {"STY",    4, 0},
    {"STYXZ",  4, 0},
    {"STYZ",   3, 0},
    {"TAX",    2, 0},
    {"TAY",    2, 0},
    {"TSX",    2, 0},
    {"TXA",    2, 0},
    {"TXS",    2, 0},
    {"TYA",    2, 0},
}};
// clang-format on

namespace {

constexpr bool sortedByKey() {
  for (size_t i = 1; i < CYCLE_ROW_COUNT; ++i) {
    std::string_view a = cycleRows[i - 1].key, b = cycleRows[i].key;
    if (!(a < b)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> groupNames(const DirectiveGroup& group) {
  std::vector<std::string> names;
  std::string_view rest = group.names;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    names.emplace_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return names;
}

const DirectiveGroup* findDirectiveGroup(std::string_view name) {
  for (const DirectiveGroup& g : directiveGroups) {
    for (const std::string& n : groupNames(g)) {
      if (common::equalsIgnoreCase(n, name)) return &g;
    }
  }
  return nullptr;
}

std::optional<CycleRow> findCycles(std::string_view key) {
  auto it = std::lower_bound(cycleRows.begin(), cycleRows.end(), key,
                             [](const CycleRow& row, std::string_view k) { return std::string_view(row.key) < k; });
  if (it == cycleRows.end() || std::string_view(it->key) != key) return std::nullopt;
  return *it;
}

ModeName modeName(std::string_view suffix, int operandSize) {
  if (suffix.empty()) {
    if (operandSize == 0) return {"implied", ""};
    if (operandSize == 3) return {"relative", "label"};
    return {"absolute", "$nnnn"};
  }
  struct Row {
    const char* suffix;
    ModeName mode;
  };
  static constexpr Row ROWS[] = {
      {"#", {"immediate", "#$nn"}},       {"A", {"accumulator", "A"}},          {"IA", {"indirect", "($nnnn)"}},
      {"IX", {"indexed indirect", "($nn,X)"}}, {"IY", {"indirect indexed", "($nn),Y"}}, {"X", {"absolute,X", "$nnnn,X"}},
      {"XZ", {"zero page,X", "$nn,X"}},   {"Y", {"absolute,Y", "$nnnn,Y"}},   {"YZ", {"zero page,Y", "$nn,Y"}},
      {"Z", {"zero page", "$nn"}},
  };
  for (const Row& r : ROWS) {
    if (suffix == r.suffix) return r.mode;
  }
  return {"", ""};
}

static_assert(sortedByKey(), "cycle rows must be sorted by key for lookup");

}  // namespace lsp
