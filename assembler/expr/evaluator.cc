#include "assembler/expr/evaluator.h"

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/expr/char_tables.h"
#include "assembler/expr/simple_operand.h"
#include "assembler/expr/tokenizer.h"
#include "assembler/expr/word_span.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

// Nesting deeper than this (parentheses, unary minus, chained comparisons)
// ends the evaluation with "Error in expression": a line of any length must
// not be able to exhaust the stack. Sensible operands nest a handful of
// levels at most.
constexpr int MAX_NESTING = 500;

uint8_t petscii(char c) { return petsciiTable[static_cast<unsigned char>(c)]; }

// One evaluation: recursive descent over the scanner's tokens, lowest
// precedence first.
class Evaluator {
 public:
  explicit Evaluator(Assembler& a) : a_(a), s_(a.state) {}
  // The text being evaluated, as the caller gave it: an observer is told
  // where in the current line each label stands.
  std::string_view origin;

  int32_t expression();
  [[nodiscard]] bool tooDeep() const { return tooDeep_; }
  [[nodiscard]] bool dividedByZero() const { return dividedByZero_; }

 private:
  int32_t relational();
  int32_t additive();
  int32_t term();
  int32_t primary();
  int32_t number(int base, ErrorId badCharacterError);
  int32_t label(bool local);
  void noteUse(bool local);

  // Enters one more level of nesting; false (with the error reported and the
  // rest of the text dropped) when that would be too deep.
  bool descend();
  void ascend() { --depth_; }

  // The operators hold no letters, so a token of another length or first
  // character is turned down here without the scanner's case-blind compare.
  bool accept(std::string_view text) {
    const std::string& token = s_.tokenText;
    if (token.size() != text.size() || token[0] != text[0]) return false;
    return acceptToken(a_, text);
  }
  void expect(std::string_view text) {
    // Once the text was dropped, the closing tokens are missing by design.
    if (!tooDeep_) expectToken(a_, text);
  }

  Assembler& a_;
  AssemblerState& s_;
  int depth_ = 0;
  bool tooDeep_ = false;
  bool dividedByZero_ = false;
};

bool Evaluator::descend() {
  if (tooDeep_) return false;
  if (depth_ >= MAX_NESTING) {
    tooDeep_ = true;
    reportError(a_, EXPRESSION_ERROR);
    // Nothing more of this text is read: every level returns at once.
    s_.exprCursor = s_.exprText.size();
    s_.lookahead = 0;
    s_.tokenText.clear();
    return false;
  }
  ++depth_;
  return true;
}

// expression: relational { ("&" | "|" | "~") relational }
// "&" and "|" are single-character tokens, so "a&&b" reads as a AND a label
// named "&", and the b is left over.
int32_t Evaluator::expression() {
  int32_t v = relational();
  for (;;) {
    if (accept("&")) {
      v &= relational();
    } else if (accept("|")) {
      v |= relational();
    } else if (accept("~")) {
      v ^= relational();
    } else {
      return v;
    }
  }
}

// relational: ["<" | ">"] additive [comparison relational]
// The right operand of a comparison is a whole relational again, so
// comparisons group from the right.
int32_t Evaluator::relational() {
  bool low = false;
  bool high = false;
  if (accept("<")) {
    (s_.swapAngleOperators ? high : low) = true;
  } else if (accept(">")) {
    (s_.swapAngleOperators ? low : high) = true;
  }
  int32_t v = additive();
  if (low) v = int32_t(uint32_t(v) & 0xFF);
  if (high) v = int32_t((uint32_t(v) >> 8) & 0xFF);

  enum class Comparison { None, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
  Comparison op = Comparison::None;
  if (accept("=")) {
    op = Comparison::Equal;
  } else if (accept("<>")) {
    op = Comparison::NotEqual;
  } else if (accept("<")) {
    op = Comparison::Less;
  } else if (accept(">")) {
    op = Comparison::Greater;
  } else if (accept("<=")) {
    op = Comparison::LessEqual;
  } else if (accept(">=")) {
    op = Comparison::GreaterEqual;
  }
  if (op == Comparison::None) return v;
  if (!descend()) return 0;
  int32_t w = relational();
  ascend();
  switch (op) {
    case Comparison::Equal: return v == w;
    case Comparison::NotEqual: return v != w;
    case Comparison::Less: return v < w;
    case Comparison::Greater: return v > w;
    case Comparison::LessEqual: return v <= w;
    case Comparison::GreaterEqual: return v >= w;
    case Comparison::None: break;
  }
  return v;
}

// additive: term { ("-" | "+") term }
int32_t Evaluator::additive() {
  int32_t v = term();
  for (;;) {
    if (accept("-")) {
      v = subtract(v, term());
    } else if (accept("+")) {
      v = add(v, term());
    } else {
      return v;
    }
  }
}

// term: primary { ("/" | "*") primary }
// A zero divisor gives 0; whether that is an error is decided at the end of
// the evaluation. The most negative value divided by -1 wraps to itself.
int32_t Evaluator::term() {
  int32_t v = primary();
  for (;;) {
    if (accept("/")) {
      int32_t d = primary();
      if (d == 0) {
        dividedByZero_ = true;
        v = 0;
      } else if (d == -1) {
        v = negate(v);
      } else {
        v /= d;
      }
    } else if (accept("*")) {
      v = multiply(v, primary());
    } else {
      return v;
    }
  }
}

int32_t Evaluator::primary() {
  const std::string& token = s_.tokenText;
  if (!token.empty() && token[0] >= '0' && token[0] <= '9') return number(s_.radix, BAD_BINARY_CHARACTER);
  if (!token.empty() && token[0] == '"') {
    // A character constant: the first character is the low byte, a second
    // one (if it is not the closing quote) the high byte.
    int32_t v = token.size() > 1 ? petscii(token[1]) : 0;
    if (token.size() > 2 && token[2] != '"') v += int32_t(petscii(token[2])) * 256;
    nextToken(a_);
    return v;
  }
  if (accept("'")) {
    int32_t v = token.empty() ? petscii('\0') : petscii(token[0]);
    nextToken(a_);
    expect("'");
    return v;
  }
  if (accept("(")) {
    if (!descend()) return 0;
    int32_t v = expression();
    ascend();
    expect(")");
    return v;
  }
  if (accept("-")) {
    if (!descend()) return 0;
    int32_t v = negate(primary());
    ascend();
    return v;
  }
  if (accept("*")) return s_.locationCounter;
  if (accept("%")) return number(2, BAD_BINARY_CHARACTER);
  if (accept("$")) return number(16, BAD_HEX_CHARACTER);
  if (accept("^")) {
    bool local = accept("!");
    int32_t v = label(local);
    return int32_t(int16_t(uint16_t(uint32_t(v) >> 16)));
  }
  if (accept("!")) return label(true);
  return label(false);
}

// The current token as a number in base; a character that is not a digit of
// the base ends it with badCharacterError. The token is consumed either way.
int32_t Evaluator::number(int base, ErrorId badCharacterError) {
  uint32_t v = 0;
  for (char c : s_.tokenText) {
    const unsigned digit = DIGIT_VALUES[static_cast<unsigned char>(c)];
    if (digit >= unsigned(base)) {
      reportError(a_, badCharacterError);
      break;
    }
    v = v * uint32_t(base) + digit;
  }
  nextToken(a_);
  return int32_t(v);
}

// The current token as a label of the global or the current local table. A
// label that is not defined counts as 0 and marks the evaluation.
int32_t Evaluator::label(bool local) {
  SymbolTable* table = local ? s_.localSymbols.get() : s_.globalSymbols.get();
  int32_t v = table ? findSymbol(*table, s_.tokenText) : GLOBAL_FORWARD;
  if (a_.observer && !a_.fixingUp) [[unlikely]] noteUse(local);
  if (v == GLOBAL_FORWARD) {
    (local ? s_.usedLocalForward : s_.usedGlobalForward) = true;
    v = 0;
  }
  nextToken(a_);
  return v;
}

// Tells the observer of a label used on the current line, at column (or
// -1 when not known).
void noteLabelUse(Assembler& a, std::string_view name, bool local, int column) {
  const AssemblerState& s = a.state;
  LabelUse use;
  use.name = name;
  use.local = local;
  use.scope = local ? a.observer->scopeOf(s.localSymbols.get()) : 0;
  use.fileName = s.sourceName;
  use.line = s.lineNumber;
  use.inMacro = s.macroDepth != 0;
  if (column >= 0) {
    use.column = column;
    use.endColumn = column + int(name.size());
  }
  a.observer->labelUsed(use);
}

// Tells the observer of the label the current token names and where it
// stands in the current line.
void Evaluator::noteUse(bool local) {
  const std::string& name = s_.tokenText;
  if (name.empty() || charClass(static_cast<unsigned char>(name[0])) != CharClass::Word) return;
  // The token ends just before the lookahead, or at the cursor at the end.
  const size_t end = s_.lookahead != 0 ? s_.exprCursor - 1 : s_.exprCursor;
  const int start = columnIn(currentLine(s_), origin);
  const bool placed = start >= 0 && end >= name.size() && end <= origin.size();
  noteLabelUse(a_, name, local, placed ? start + int(end - name.size()) : -1);
}

}  // namespace

namespace {

// The end of every evaluation: the checks on the forward references used,
// the markers, and a zero divisor.
int32_t finish(Assembler& a, int32_t v, bool dividedByZero) {
  AssemblerState& s = a.state;
  if (s.usedGlobalForward && s.usedLocalForward) reportError(a, MIXED_FORWARDS);
  if ((s.usedGlobalForward && s.noForwardGlobal) || (s.usedLocalForward && s.noForwardLocal)) {
    reportError(a, FORWARDS_DISABLED);
  }
  if (s.usedGlobalForward) return GLOBAL_FORWARD;
  if (s.usedLocalForward) return LOCAL_FORWARD;
  // A zero divisor is only an error when every label was known: an undefined
  // label counts as 0 until the expression is evaluated again at the fix-up.
  if (dividedByZero) reportError(a, EXPRESSION_ERROR);
  return v;
}

}  // namespace

void noteSimpleUses(Assembler& a, std::string_view text) {
  if (a.fixingUp) return;
  const int start = columnIn(currentLine(a.state), text);
  auto at = [start](size_t i) { return start < 0 ? -1 : start + int(i); };
  // A simple operand's words: after "$" or "%" a number, after "!" a local
  // label, otherwise a number when it starts with a digit, else a label.
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '$' || c == '%' || c == '!') {
      ++i;
      while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
      const size_t end = wordSpan(text.data(), i, n);
      if (c == '!' && end > i) noteLabelUse(a, text.substr(i, end - i), true, at(i));
      i = end;
    } else if (WORD_CHARACTERS[c]) {
      const size_t end = wordSpan(text.data(), i, n);
      if (c < '0' || c > '9') noteLabelUse(a, text.substr(i, end - i), false, at(i));
      i = end;
    } else {
      ++i;
    }
  }
}

int32_t finishSimpleForward(Assembler& a, const SimpleValue& simple) {
  AssemblerState& s = a.state;
  s.usedGlobalForward = (simple.forwards & GLOBAL_USED) != 0;
  s.usedLocalForward = (simple.forwards & LOCAL_USED) != 0;
  return finish(a, simple.value, false);
}

int32_t evaluateByDescent(Assembler& a, std::string_view text) {
  AssemblerState& s = a.state;
  s.usedGlobalForward = false;
  s.usedLocalForward = false;
  startTokens(a, text);

  Evaluator evaluator(a);
  evaluator.origin = text;
  int32_t v = evaluator.expression();
  if (evaluator.tooDeep()) return 0;
  return finish(a, v, evaluator.dividedByZero());
}

}  // namespace karvelo
