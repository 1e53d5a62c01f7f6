#include "assembler/expr/simple_operand.h"

#include <array>

#include "assembler/expr/word_span.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

// Deeper nesting of parentheses and unary minus is left to the full
// evaluator, which has its own limit and message.
constexpr int MAX_DEPTH = 64;

constexpr int32_t add(int32_t x, int32_t y) { return int32_t(uint32_t(x) + uint32_t(y)); }
constexpr int32_t subtract(int32_t x, int32_t y) { return int32_t(uint32_t(x) - uint32_t(y)); }
constexpr int32_t multiply(int32_t x, int32_t y) { return int32_t(uint32_t(x) * uint32_t(y)); }
constexpr int32_t negate(int32_t x) { return int32_t(0u - uint32_t(x)); }

bool isRelational(unsigned char c) { return c == '<' || c == '=' || c == '>'; }

// The value of every byte as a digit: 0 to 15, or 99 for no digit.
constexpr std::array<uint8_t, 256> buildDigitValues() {
  std::array<uint8_t, 256> values{};
  for (size_t c = 0; c < 256; ++c) {
    if (c >= '0' && c <= '9') {
      values[c] = uint8_t(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      values[c] = uint8_t(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      values[c] = uint8_t(c - 'a' + 10);
    } else {
      values[c] = 99;
    }
  }
  return values;
}
constexpr std::array<uint8_t, 256> DIGIT_VALUES = buildDigitValues();

// What a primary starts with, by its first character.
enum TermKind : uint8_t { NO_TERM, LABEL_TERM, DECIMAL_TERM, HEX_TERM, BINARY_TERM, LOCAL_TERM, STAR_TERM, OPEN_TERM,
                          MINUS_TERM };
constexpr std::array<uint8_t, 256> buildTermKinds() {
  std::array<uint8_t, 256> kinds{};
  for (size_t c = 0; c < 256; ++c) {
    if (c >= '0' && c <= '9') {
      kinds[c] = DECIMAL_TERM;
    } else if (WORD_CHARACTERS[c]) {
      kinds[c] = LABEL_TERM;
    }
  }
  kinds['$'] = HEX_TERM;
  kinds['%'] = BINARY_TERM;
  kinds['!'] = LOCAL_TERM;
  kinds['*'] = STAR_TERM;
  kinds['('] = OPEN_TERM;
  kinds['-'] = MINUS_TERM;
  return kinds;
}
constexpr std::array<uint8_t, 256> TERM_KINDS = buildTermKinds();

// The full descent's grammar read from the bytes: each rule gives false for
// anything it would report, or cannot be sure of, and leaves that text to
// the full evaluator.
class Reader {
 public:
  Reader(const AssemblerState& s, std::string_view text, SimpleValue& result)
      : s_(s),
        p_(reinterpret_cast<const unsigned char*>(text.data())),
        end_(p_ + text.size()),
        result_(result) {}

  // The whole text as one expression.
  bool whole(int32_t& v) {
    skipBlanks();
    return expression(v) && p_ == end_;
  }

 private:
  // Past the blanks and tabs at p_: every token is followed by that.
  void skipBlanks() {
    const unsigned char* p = p_;
    while (p != end_ && (*p == ' ' || *p == '\t')) ++p;
    p_ = p;
  }
  // Past the character at p_, the token.
  void skipOne() {
    ++p_;
    skipBlanks();
  }
  // The next character (past blanks and tabs), 0 at the end.
  [[nodiscard]] unsigned char next() const { return p_ == end_ ? 0 : *p_; }

  // expression: relational { ("&" | "|" | "~") relational }
  bool expression(int32_t& v) {
    if (!relational(v)) return false;
    for (;;) {
      const unsigned char op = next();
      if (op != '&' && op != '|' && op != '~') return true;
      skipOne();
      int32_t w;
      if (!relational(w)) return false;
      v = op == '&' ? v & w : op == '|' ? v | w : v ^ w;
    }
  }

  // relational: ["<" | ">"] additive, without a comparison after it.
  bool relational(int32_t& v) {
    const unsigned char c = next();
    bool low = false;
    bool high = false;
    if (c == '<' || c == '>') {
      // ("<" or ">" next to another of "<=>" is a longer token.)
      if (p_ + 1 != end_ && isRelational(p_[1])) return false;
      ((c == '<') != (s_.swapAngleOperators != 0) ? low : high) = true;
      skipOne();
    }
    if (!additive(v)) return false;
    if (low) v = int32_t(uint32_t(v) & 0xFF);
    if (high) v = int32_t((uint32_t(v) >> 8) & 0xFF);
    return !isRelational(next());
  }

  // additive: term { ("-" | "+") term }
  bool additive(int32_t& v) {
    if (!term(v)) return false;
    for (;;) {
      const unsigned char op = next();
      if (op != '+' && op != '-') return true;
      skipOne();
      int32_t w;
      if (!term(w)) return false;
      v = op == '+' ? add(v, w) : subtract(v, w);
    }
  }

  // term: primary { ("/" | "*") primary }, without a zero divisor.
  bool term(int32_t& v) {
    if (!primary(v)) return false;
    for (;;) {
      const unsigned char op = next();
      if (op != '*' && op != '/') return true;
      skipOne();
      int32_t w;
      if (!primary(w)) return false;
      if (op == '*') {
        v = multiply(v, w);
      } else if (w == 0) {
        return false;
      } else {
        v = w == -1 ? negate(v) : v / w;
      }
    }
  }

  // primary: a number, a label, "*", "(" expression ")" or "-" primary.
  bool primary(int32_t& v) {
    switch (TERM_KINDS[next()]) {
      case LABEL_TERM: return label(s_.globalSymbols.get(), result_.usedGlobalForward, v);
      case DECIMAL_TERM: return number(s_.radix, v);
      case HEX_TERM:
        skipOne();
        return number(16, v);
      case BINARY_TERM:
        skipOne();
        return number(2, v);
      case LOCAL_TERM:
        skipOne();
        return label(s_.localSymbols.get(), result_.usedLocalForward, v);
      case STAR_TERM:
        skipOne();
        v = s_.locationCounter;
        return true;
      case OPEN_TERM: {
        skipOne();
        if (++depth_ > MAX_DEPTH || !expression(v) || next() != ')') return false;
        skipOne();
        --depth_;
        return true;
      }
      case MINUS_TERM: {
        skipOne();
        if (++depth_ > MAX_DEPTH || !primary(v)) return false;
        --depth_;
        v = negate(v);
        return true;
      }
      default: return false;
    }
  }

  // The word at p_ (a token), every character a digit of base.
  bool number(int base, int32_t& v) {
    const unsigned char* p = p_;
    uint32_t n = 0;
    for (; p != end_ && WORD_CHARACTERS[*p]; ++p) {
      const unsigned digit = DIGIT_VALUES[*p];
      if (digit >= unsigned(base)) return false;
      n = n * uint32_t(base) + digit;
    }
    if (p == p_) return false;
    p_ = p;
    skipBlanks();
    v = int32_t(n);
    return true;
  }

  // The word at p_ as a label of table; one not defined counts as 0 and
  // marks forward.
  bool label(SymbolTable* table, bool& forward, int32_t& v) {
    const unsigned char* p = p_;
    while (p != end_ && WORD_CHARACTERS[*p]) ++p;
    if (p == p_) return false;
    const std::string_view name(reinterpret_cast<const char*>(p_), size_t(p - p_));
    p_ = p;
    skipBlanks();
    const int32_t* found = table ? table->find(name) : nullptr;
    if (!found || *found == GLOBAL_FORWARD) {
      forward = true;
      v = 0;
    } else {
      v = *found;
    }
    return true;
  }

  const AssemblerState& s_;
  const unsigned char* p_;
  const unsigned char* const end_;
  SimpleValue& result_;
  int depth_ = 0;
};

}  // namespace

bool evaluateSimpleOperand(const AssemblerState& s, std::string_view text, SimpleValue& result) {
  result = SimpleValue();
  return Reader(s, text, result).whole(result.value);
}

}  // namespace karvelo
