#include "lsp/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lsp {

namespace {

// The characters of the bytes $80 to $FF.
// clang-format off
constexpr std::array<char16_t, 128> HIGH_HALF{{
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',  // $80
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',  // $88
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',  // $90
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',  // $98
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',  // $A0
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',  // $A8
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',  // $B0
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',  // $B8
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',  // $C0
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',  // $C8
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',  // $D0
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',  // $D8
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',  // $E0
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',  // $E8
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',  // $F0
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',  // $F8
}};
// clang-format on
static_assert(HIGH_HALF.size() == 128);

struct ReverseRow {
  char16_t character;
  uint8_t byte;
};

// The high half sorted by character, for the way back.
constexpr std::array<ReverseRow, 128> makeReverse() {
  std::array<ReverseRow, 128> rows{};
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = ReverseRow{HIGH_HALF[i], uint8_t(0x80 + i)};
  std::sort(rows.begin(), rows.end(), [](const ReverseRow& a, const ReverseRow& b) { return a.character < b.character; });
  return rows;
}
constexpr std::array<ReverseRow, 128> REVERSE = makeReverse();

constexpr bool reverseIsStrictlySorted() {
  for (size_t i = 1; i < REVERSE.size(); ++i) {
    if (!(REVERSE[i - 1].character < REVERSE[i].character)) return false;
  }
  return REVERSE[0].character >= 0x80;
}
// No character twice, and none of them ASCII: the mapping is one to one.
static_assert(reverseIsStrictlySorted());

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at text[i]; sets length to the bytes it takes.
// Nothing for a sequence that is not valid (length is then 1).
std::optional<char32_t> decodeUtf8(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return uint8_t(text[i + k]); };
  const uint8_t lead = byte(0);
  length = 1;
  if (lead < 0x80) return lead;
  size_t need = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    need = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    need = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    need = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (i + need >= text.size()) return std::nullopt;
  for (size_t k = 1; k <= need; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  length = need + 1;
  return c;
}

}  // namespace

char16_t cp437ToUnicode(uint8_t b) { return b < 0x80 ? char16_t(b) : HIGH_HALF[b - 0x80]; }

std::optional<uint8_t> unicodeToCp437(char32_t c) {
  if (c < 0x80) return uint8_t(c);
  if (c > 0xFFFF) return std::nullopt;
  const auto it = std::lower_bound(REVERSE.begin(), REVERSE.end(), char16_t(c),
                                   [](const ReverseRow& row, char16_t key) { return row.character < key; });
  if (it == REVERSE.end() || it->character != c) return std::nullopt;
  return it->byte;
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char b : bytes) {
    if (uint8_t(b) < 0x80) {
      out.push_back(b);
    } else {
      appendUtf8(out, cp437ToUnicode(uint8_t(b)));
    }
  }
  return out;
}

Cp437Text utf8ToCp437(std::string_view utf8) {
  Cp437Text result;
  result.bytes.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    if (uint8_t(utf8[i]) < 0x80) {
      result.bytes.push_back(utf8[i++]);
      continue;
    }
    size_t length = 1;
    std::optional<char32_t> c = decodeUtf8(utf8, i, length);
    std::optional<uint8_t> b = c ? unicodeToCp437(*c) : std::nullopt;
    if (b) {
      result.bytes.push_back(char(*b));
    } else {
      // Outside the basic plane a character takes two UTF-16 units.
      const size_t units = c && *c > 0xFFFF ? 2 : 1;
      for (size_t k = 0; k < units; ++k) {
        result.unmappable.push_back(result.bytes.size());
        result.bytes.push_back('?');
      }
    }
    i += length;
  }
  return result;
}

}  // namespace lsp
