#include "assembler/expr/simple_operand.h"

#include "assembler/expr/tokenizer.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

// Deeper nesting than this is left to the full evaluator, which has its own
// limit and message.
constexpr int MAX_SIMPLE_NESTING = 32;

bool isWordChar(unsigned char c) { return CHAR_CLASSES[c] == CharClass::Word; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

class SimpleOperand {
 public:
  SimpleOperand(const AssemblerState& s, std::string_view text)
      : s_(s), p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

  // expression: additive { ("&" | "|" | "~") additive }, the whole text.
  bool whole(int32_t& v) {
    if (!expression(v)) return false;
    return p_ == end_;
  }

 private:
  void skipBlanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
  }

  // After an operand: the next operator character, or 0 at the end of the
  // text. A character that is neither leaves p_ on it.
  unsigned char peekOperator() {
    skipBlanks();
    return p_ == end_ ? 0 : *p_;
  }

  bool expression(int32_t& v) {
    if (!additive(v)) return false;
    for (;;) {
      unsigned char c = peekOperator();
      if (c != '&' && c != '|' && c != '~') return true;
      ++p_;
      int32_t w;
      if (!additive(w)) return false;
      if (c == '&') {
        v &= w;
      } else if (c == '|') {
        v |= w;
      } else {
        v ^= w;
      }
    }
  }

  bool additive(int32_t& v) {
    if (!term(v)) return false;
    for (;;) {
      unsigned char c = peekOperator();
      if (c != '+' && c != '-') return true;
      ++p_;
      int32_t w;
      if (!term(w)) return false;
      v = int32_t(c == '+' ? uint32_t(v) + uint32_t(w) : uint32_t(v) - uint32_t(w));
    }
  }

  bool term(int32_t& v) {
    if (!primary(v)) return false;
    for (;;) {
      unsigned char c = peekOperator();
      if (c != '*' && c != '/') return true;
      ++p_;
      int32_t w;
      if (!primary(w)) return false;
      if (c == '*') {
        v = int32_t(uint32_t(v) * uint32_t(w));
      } else if (w == 0) {
        return false;  // reported by the full evaluator
      } else if (w == -1) {
        v = int32_t(0u - uint32_t(v));
      } else {
        v /= w;
      }
    }
  }

  // The run of word characters from p_; empty when there is none.
  std::string_view word() {
    const unsigned char* start = p_;
    while (p_ != end_ && isWordChar(*p_)) ++p_;
    return std::string_view(reinterpret_cast<const char*>(start), size_t(p_ - start));
  }

  // The word at p_ as a number in base; false when it holds anything but
  // digits of the base, or is empty.
  bool number(int base, int32_t& v) {
    std::string_view digits = word();
    if (digits.empty()) return false;
    uint32_t n = 0;
    for (char c : digits) {
      int digit = digitValue(static_cast<unsigned char>(c));
      if (digit >= base) return false;
      n = n * uint32_t(base) + uint32_t(digit);
    }
    v = int32_t(n);
    return true;
  }

  bool label(SymbolTable* table, int32_t& v) {
    std::string_view name = word();
    if (name.empty() || !table) return false;
    const int32_t* value = table->find(name);
    if (!value || *value == GLOBAL_FORWARD) return false;
    v = *value;
    return true;
  }

  bool nested() { return ++depth_ <= MAX_SIMPLE_NESTING; }

  bool primary(int32_t& v) {
    skipBlanks();
    if (p_ == end_) return false;
    unsigned char c = *p_;
    if (isDigit(c)) return number(s_.radix, v);
    if (isWordChar(c)) return label(s_.globalSymbols.get(), v);
    ++p_;
    switch (c) {
      case '$': return number(16, v);
      case '%': return number(2, v);
      case '!': return label(s_.localSymbols.get(), v);
      case '*': v = s_.locationCounter; return true;
      case '-': {
        if (!nested() || !primary(v)) return false;
        --depth_;
        v = int32_t(0u - uint32_t(v));
        return true;
      }
      case '(': {
        if (!nested() || !expression(v)) return false;
        --depth_;
        if (peekOperator() != ')') return false;
        ++p_;
        return true;
      }
      default:
        return false;
    }
  }

  const AssemblerState& s_;
  const unsigned char* p_;
  const unsigned char* end_;
  int depth_ = 0;
};

}  // namespace

bool evaluateSimpleOperand(const AssemblerState& s, std::string_view text, int32_t& value) {
  SimpleOperand operand(s, text);
  return operand.whole(value);
}

}  // namespace karvelo
