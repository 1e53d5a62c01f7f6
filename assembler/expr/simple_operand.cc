#include "assembler/expr/simple_operand.h"

#include <array>
#include <cstring>

#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

// Deeper nesting of parentheses and unary minus is left to the full
// evaluator, which has its own limit and message.
constexpr int MAX_DEPTH = 64;

bool isRelational(unsigned char c) { return c == '<' || c == '=' || c == '>'; }

// What a primary starts with, by its first character.
enum TermKind : uint8_t { NO_TERM, LABEL_TERM, DECIMAL_TERM, HEX_TERM, BINARY_TERM, LOCAL_TERM, STAR_TERM, OPEN_TERM,
                          MINUS_TERM, BLANK_TERM };
constexpr std::array<uint8_t, 256> buildTermKinds() {
  std::array<uint8_t, 256> kinds{};
  for (size_t c = 0; c < 256; ++c) kinds[c] = !WORD_CHARACTERS[c] ? NO_TERM : c - '0' < 10 ? DECIMAL_TERM : LABEL_TERM;
  kinds['$'] = HEX_TERM;
  kinds['%'] = BINARY_TERM;
  kinds['!'] = LOCAL_TERM;
  kinds['*'] = STAR_TERM;
  kinds['('] = OPEN_TERM;
  kinds['-'] = MINUS_TERM;
  kinds[' '] = kinds['\t'] = BLANK_TERM;
  return kinds;
}
constexpr std::array<uint8_t, 256> TERM_KINDS = buildTermKinds();

// How tightly each binary operator binds: & | ~ loosest, then + -, then * /;
// the blanks after a term are passed over where its operators are read.
constexpr uint8_t BLANK_LEVEL = 4;
constexpr std::array<uint8_t, 256> buildLevels() {
  std::array<uint8_t, 256> levels{};
  levels['&'] = levels['|'] = levels['~'] = 1;
  levels['+'] = levels['-'] = 2;
  levels['*'] = levels['/'] = 3;
  levels[' '] = levels['\t'] = BLANK_LEVEL;
  return levels;
}
constexpr std::array<uint8_t, 256> LEVELS = buildLevels();

// What a step of the reader read: the value, and the character after it
// (after a term, which may be a blank or a tab); null for anything the full
// evaluator would report or that the reader cannot be sure of, which is left
// to the full evaluator.
struct Read {
  const unsigned char* next;
  int32_t value;
};

// The full descent's grammar read from the bytes of the text.
struct Reader {
  const AssemblerState& s;
  const unsigned char* const end;
  int depth = 0;
  SimpleValue result{};

  // The character at p, 0 at the end of the text.
  [[nodiscard]] unsigned char at(const unsigned char* p) const { return p != end ? *p : 0; }

  // (Most characters lie above the blank, which one comparison tells.)
  const unsigned char* skipBlanks(const unsigned char* p) const {
    while (p != end && *p <= ' ' && (*p == ' ' || *p == '\t')) ++p;
    return p;
  }

  // expression: relational { ("&" | "|" | "~") relational }.
  [[gnu::always_inline]] Read expression(const unsigned char* p) {
    Read r = relational(p);
    while (r.next && LEVELS[at(r.next)] == 1) {
      const unsigned char op = *r.next;
      const Read w = relational(r.next + 1);
      r = Read{w.next, op == '&' ? r.value & w.value : op == '|' ? r.value | w.value : r.value ^ w.value};
    }
    return r;
  }

  // relational: ["<" | ">"] additive, without a comparison after it; "<" or
  // ">" after blanks is left to the full evaluator.
  [[gnu::always_inline]] Read relational(const unsigned char* p) {
    const unsigned char c = at(p);
    if (c != '<' && c != '>') {
      const Read r = operators<2>(primary(p));
      return r.next && !isRelational(at(r.next)) ? r : Read{};
    }
    // ("<" or ">" next to another of "<=>" is a longer token.)
    if (isRelational(at(p + 1))) return Read{};
    Read r = operators<2>(primary(p + 1));
    if (!r.next || isRelational(at(r.next))) return Read{};
    const uint32_t v = uint32_t(r.value);
    r.value = (c == '<') != (s.swapAngleOperators != 0) ? int32_t(v & 0xFF) : int32_t((v >> 8) & 0xFF);
    return r;
  }

  // The operators after r that bind at least at LEVEL, 2 (+ - * /) or 3
  // (* / only), applied to its value, each to the primary after it and the
  // operators after that which bind more tightly: additive is primary
  // { ("-" | "+") term }, term is primary { ("/" | "*") primary }. A zero
  // divisor is left to the full evaluator.
  template <unsigned LEVEL>
  [[gnu::always_inline]] Read operators(Read r) {
    for (uint8_t level; r.next && (level = LEVELS[at(r.next)]) >= LEVEL;) {
      if (level == BLANK_LEVEL) [[unlikely]] {
        r.next = skipBlanks(r.next);
        continue;
      }
      const unsigned char op = *r.next;
      Read w = primary(r.next + 1);
      if constexpr (LEVEL == 2) {
        if (w.next && LEVELS[op] == 2 && LEVELS[at(w.next)] >= 3) w = operators<3>(w);
      }
      if (!w.next) return w;
      int32_t v;
      if (op == '+') {
        v = add(r.value, w.value);
      } else if (op == '-') {
        v = subtract(r.value, w.value);
      } else if (op == '*') {
        v = multiply(r.value, w.value);
      } else if (w.value == 0) {
        return Read{};
      } else {
        v = w.value == -1 ? negate(r.value) : r.value / w.value;
      }
      r = Read{w.next, v};
    }
    return r;
  }

  // primary: a number, a label, "*", "(" expression ")" or "-" primary, after
  // any blanks.
  [[gnu::always_inline]] Read primary(const unsigned char* p) {
    const uint8_t kind = TERM_KINDS[at(p)];
    if (kind == LABEL_TERM) [[likely]] return label(p, s.globalSymbols.get(), GLOBAL_USED);
    if (kind == DECIMAL_TERM) return number(p, s.radix);
    return kind == HEX_TERM ? number(p + 1, 16) : otherPrimary(p);
  }

  // The rest of primary (and the call that a text in parentheses is read
  // in).
  [[gnu::noinline]] Read otherPrimary(const unsigned char* p) {
    const uint8_t kind = TERM_KINDS[at(p)];
    if (kind == OPEN_TERM) {
      if (++depth > MAX_DEPTH) return Read{};
      const Read r = expression(p + 1);
      --depth;
      return r.next && at(r.next) == ')' ? Read{r.next + 1, r.value} : Read{};
    }
    switch (kind) {
      case BINARY_TERM: return number(p + 1, 2);
      case LOCAL_TERM: return WORD_CHARACTERS[at(p + 1)] ? label(p + 1, s.localSymbols.get(), LOCAL_USED) : Read{};
      case STAR_TERM: return Read{p + 1, s.locationCounter};
      case BLANK_TERM: return primary(skipBlanks(p));
      case MINUS_TERM: {
        if (++depth > MAX_DEPTH) return Read{};
        const Read r = primary(p + 1);
        --depth;
        return Read{r.next, negate(r.value)};
      }
      default: return Read{};
    }
  }

  // The word at p (a token), every character a digit of base.
  [[gnu::always_inline]] Read number(const unsigned char* p, int base) const {
    const unsigned char* const start = p;
    uint32_t n = 0;
    for (unsigned digit; p != end && (digit = DIGIT_VALUES[*p]) < unsigned(base); ++p) n = n * uint32_t(base) + digit;
    if (p == start || (p != end && WORD_CHARACTERS[*p])) return Read{};
    return Read{p, int32_t(n)};
  }

  // The word at p (a word character) as a label of table; one not defined
  // counts as 0 and adds forward (GLOBAL_USED or LOCAL_USED) to the result's
  // forwards.
  [[gnu::always_inline]] Read label(const unsigned char* p, SymbolTable* table, uint8_t forward) {
    // (An index that counts up to zero at the end: one step moves it and
    // tests for the end.)
    ptrdiff_t i = p + 1 - end;
    while (i != 0 && WORD_CHARACTERS[end[i]]) ++i;
    const unsigned char* const word = end + i;
    const int32_t* found =
        table ? table->find(std::string_view(reinterpret_cast<const char*>(p), size_t(word - p))) : nullptr;
    if (!found || *found == GLOBAL_FORWARD) {
      result.forwards |= forward;
      return Read{word, 0};
    }
    return Read{word, *found};
  }
};

}  // namespace

SimpleValue evaluateSimpleOperand(const AssemblerState& s, std::string_view text) {
  const unsigned char* const begin = reinterpret_cast<const unsigned char*>(text.data());
  Reader reader{s, begin + text.size()};
  const Read r = reader.expression(begin);
  reader.result.value = r.value;
  // (A NUL ends the full evaluator's text: one inside the text is left to it.)
  reader.result.isSimple = r.next == reader.end;
  return reader.result;
}

}  // namespace karvelo
