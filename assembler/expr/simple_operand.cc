#include "assembler/expr/simple_operand.h"

#include <array>

#include "assembler/expr/word_span.h"
#include "assembler/symbols/symbol_table.h"

namespace karvelo {

namespace {

// Deeper nesting than this is left to the full evaluator, which has its own
// limit and message.
constexpr int MAX_PENDING = 64;

bool isRelational(unsigned char c) { return c == '<' || c == '=' || c == '>'; }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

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

// How tightly a binary operator binds: & | ~ loosest, then + -, then * /.
// The selectors < and > take the whole sum that follows them, so they give
// way only to & | ~, a closing parenthesis and the end.
constexpr std::array<uint8_t, 256> buildPrecedences() {
  std::array<uint8_t, 256> levels{};
  levels['&'] = levels['|'] = levels['~'] = 1;
  levels['+'] = levels['-'] = 2;
  levels['*'] = levels['/'] = 3;
  return levels;
}
constexpr std::array<uint8_t, 256> PRECEDENCES = buildPrecedences();
int precedence(unsigned char op) { return PRECEDENCES[op]; }

constexpr unsigned char OPEN = '(';
constexpr unsigned char NEGATE = 'n';
constexpr unsigned char LOW_BYTE = 'L';
constexpr unsigned char HIGH_BYTE = 'H';

// The number at text in base: its digits up to the first character that is
// no word character. False when there are none (text at end among them), or
// when a word character that is no digit of base comes first (the full
// evaluator reports that).
[[gnu::always_inline]] inline bool readNumber(const unsigned char*& text, const unsigned char* end, int base,
                                              int32_t& value) {
  if (text == end) return false;
  const unsigned first = DIGIT_VALUES[text[0]];
  if (first >= unsigned(base)) return false;
  // Most numbers have one or two digits: the second is taken without a
  // branch (the byte after the first is read only within the text), so
  // that numbers of both lengths in one operand cost no guess.
  const bool more = end - text > 1;
  const unsigned second = DIGIT_VALUES[text[more ? 1 : 0]];
  const bool two = more && second < unsigned(base);
  uint32_t n = two ? first * uint32_t(base) + second : first;
  text += two ? 2 : 1;
  if (two) {
    for (; text != end; ++text) {
      const unsigned digit = DIGIT_VALUES[*text];
      if (digit >= unsigned(base)) break;
      n = n * uint32_t(base) + digit;
    }
  }
  if (text != end && WORD_CHARACTERS[*text]) return false;
  value = int32_t(n);
  return true;
}

// The value of a label a lookup found, or 0 with the forward mark set when
// there is none or it is not defined yet.
[[gnu::always_inline]] inline int32_t foundValue(const int32_t* found, bool& forward) {
  if (!found || *found == GLOBAL_FORWARD) {
    forward = true;
    return 0;
  }
  return *found;
}

// Applies a binary operator other than "/" (which needs its zero check).
int32_t apply(unsigned char op, int32_t v, int32_t w) {
  switch (op) {
    case '&': return v & w;
    case '|': return v | w;
    case '~': return v ^ w;
    case '+': return int32_t(uint32_t(v) + uint32_t(w));
    case '-': return int32_t(uint32_t(v) - uint32_t(w));
    default: return int32_t(uint32_t(v) * uint32_t(w));  // '*'
  }
}

// The end of an operand's text, and the bytes around it that may be read:
// sixteen more after its end when the text has a margin there, and the text
// itself or more before its end.
struct Span {
  const unsigned char* end;
  const unsigned char* readable;       // the end of what may be read
  const unsigned char* readableStart;  // the start of what may be read
};

// The length of the word at word: sixteen bytes at a time where they may be
// read, and a short word byte by byte otherwise (the call would cost more
// than the scan).
[[gnu::always_inline]] inline size_t scanWord(const unsigned char* word, const Span& span) {
  const size_t size = size_t(span.end - word);
#if defined(__SSE2__)
  if (span.readable - word >= 16) {
    const unsigned bits = detail::nonWordBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(word)));
    if (bits != 0) {
      const size_t at = size_t(__builtin_ctz(bits));
      return at < size ? at : size;
    }
    if (size <= 16) return size;
    return wordSpan(reinterpret_cast<const char*>(word), 16, size);
  }
  if (size < 16 && span.end - span.readableStart >= 16) {
    // The sixteen bytes that end where the text ends, shifted so that bit 0
    // is the word's first byte; the end counts as a non-word character.
    const unsigned bits = detail::nonWordBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(span.end - 16)));
    return size_t(__builtin_ctz((bits >> (16 - size)) | (1u << size)));
  }
#endif
  if (size >= 16) return wordSpan(reinterpret_cast<const char*>(word), 0, size);
  size_t i = 0;
  while (i != size && WORD_CHARACTERS[word[i]]) ++i;
  return i;
}

// What a term starts with, by its first character.
enum TermKind : uint8_t { NO_TERM, LABEL_TERM, DECIMAL_TERM, HEX_TERM, BINARY_TERM, LOCAL_TERM, STAR_TERM };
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
  return kinds;
}
constexpr std::array<uint8_t, 256> TERM_KINDS = buildTermKinds();

#if defined(KARVELO_VECTOR_NAMES)
// Most names end within their first sixteen bytes, which are looked up as
// they were loaded: true with bytes and size set when the word at word
// (which may be empty) ends within the sixteen bytes loaded there.
[[gnu::always_inline]] inline bool loadShortWord(const unsigned char* word, const Span& span, __m128i& bytes,
                                                 size_t& size) {
  if (span.readable - word < 16) return false;
  bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word));
  const unsigned bits = detail::nonWordBits(bytes);
  if (bits == 0) return false;
  size = size_t(__builtin_ctz(bits));
  if (span.end - word < std::ptrdiff_t(size)) size = size_t(span.end - word);
  return true;
}

// The value of the short name of size bytes at word, loaded as bytes.
[[gnu::always_inline]] inline int32_t shortLabelValue(SymbolTable* table, __m128i bytes, const unsigned char* word,
                                                      size_t size, bool& forward) {
  return foundValue(table ? table->findShort(bytes, reinterpret_cast<const char*>(word), size) : nullptr, forward);
}

// A short label at p with a number added or taken away, or neither ("PTR",
// "PTR+1", "PTR-2"), in the radix: where it ends, the name as loaded and
// how long it is, and the number.
struct LabelSum {
  __m128i bytes;
  size_t size;
  int32_t n;
  bool minus;
  const unsigned char* end;
};
[[gnu::always_inline]] inline bool readLabelSum(const AssemblerState& s, const unsigned char* p, const Span& span,
                                                LabelSum& sum) {
  if (p == span.end || TERM_KINDS[*p] != LABEL_TERM || !loadShortWord(p, span, sum.bytes, sum.size)) return false;
  const unsigned char* q = p + sum.size;
  sum.n = 0;
  sum.minus = false;
  if (q != span.end && (*q == '+' || *q == '-') && q + 1 != span.end && TERM_KINDS[q[1]] == DECIMAL_TERM) {
    sum.minus = *q++ == '-';
    if (!readNumber(q, span.end, s.radix, sum.n)) return false;
  }
  sum.end = q;
  return true;
}
#endif

// The label whose name starts at p, in table; false when there is no name.
[[gnu::always_inline]] inline bool readLabel(SymbolTable* table, const unsigned char*& p, const Span& span,
                                             bool& forward, int32_t& value) {
  const unsigned char* const word = p;
#if defined(KARVELO_VECTOR_NAMES)
  __m128i bytes;
  size_t size;
  if (loadShortWord(word, span, bytes, size)) {
    if (size == 0) return false;
    p = word + size;
    value = shortLabelValue(table, bytes, word, size, forward);
    return true;
  }
#endif
  p = word + scanWord(word, span);
  if (p == word) return false;
  const std::string_view name(reinterpret_cast<const char*>(word), size_t(p - word));
  value = foundValue(table ? table->find(name) : nullptr, forward);
  return true;
}

// Reads the term at p (not at end): a number, a label or "*"; false when
// there is none there.
[[gnu::always_inline]] inline bool readTerm(const AssemblerState& s, const unsigned char*& p, const Span& span,
                                            SimpleValue& result, int32_t& value) {
  const unsigned kind = TERM_KINDS[*p];
  // (Labels and decimal numbers first: most terms are one of them.)
  if (kind == LABEL_TERM) return readLabel(s.globalSymbols.get(), p, span, result.usedGlobalForward, value);
  if (kind == DECIMAL_TERM) return readNumber(p, span.end, s.radix, value);
  switch (kind) {
    case HEX_TERM:
      ++p;
      return readNumber(p, span.end, 16, value);
    case BINARY_TERM:
      ++p;
      return readNumber(p, span.end, 2, value);
    case LOCAL_TERM:
      ++p;
      return readLabel(s.localSymbols.get(), p, span, result.usedLocalForward, value);
    case STAR_TERM:
      value = s.locationCounter;
      ++p;
      return true;
    default:
      return false;
  }
}

// total op v into total (v alone for the first term, op 0); false for a
// zero divisor, which the full evaluator reports.
[[gnu::always_inline]] inline bool join(unsigned char op, int32_t& total, int32_t v) {
  if (op == 0) {
    total = v;
  } else if (op == '+') {
    // (The commonest operator, before the rest.)
    total = int32_t(uint32_t(total) + uint32_t(v));
  } else if (op == '/') {
    if (v == 0) return false;
    total = v == -1 ? int32_t(0u - uint32_t(total)) : total / v;
  } else {
    total = apply(op, total, v);
  }
  return true;
}

// The selector "<" or ">" stands for (the -bug option swaps them).
unsigned char selectorFor(const AssemblerState& s, unsigned char c) {
  return (c == '<') != (s.swapAngleOperators != 0) ? LOW_BYTE : HIGH_BYTE;
}

// x as the selector LOW_BYTE or HIGH_BYTE takes it (unchanged for none).
int32_t select(int32_t x, unsigned char selector) {
  if (selector == LOW_BYTE) return int32_t(uint32_t(x) & 0xFF);
  if (selector == HIGH_BYTE) return int32_t((uint32_t(x) >> 8) & 0xFF);
  return x;
}

// Parentheses deeper than this are left to the operator stack.
constexpr int MAX_CHAIN_DEPTH = 8;

// What a chain admits as its next operator: by the chain's state (how tightly
// its operators bind so far, 0 before the first, plus SELECTED when a
// selector stands in front, whose reach & | and ~ would end) and the
// operator, how tightly the operator binds, or 0 when the chain cannot go on
// with it.
constexpr unsigned SELECTED = 4;
constexpr std::array<std::array<uint8_t, 256>, 8> buildAdmitted() {
  std::array<std::array<uint8_t, 256>, 8> admitted{};
  for (unsigned state = 0; state < 8; ++state) {
    const unsigned level = state & 3;
    for (unsigned op = 0; op < 256; ++op) {
      const unsigned binds = PRECEDENCES[op];
      const bool admits = binds != 0 && (level == 0 || binds == level) && !((state & SELECTED) && binds == 1);
      admitted[state][op] = uint8_t(admits ? binds : 0);
    }
  }
  return admitted;
}
constexpr std::array<std::array<uint8_t, 256>, 8> ADMITTED = buildAdmitted();

// Most operands are a lone term or a few terms joined by operators that bind
// alike ("LABEL", "$D020", "PTR+1", "A+B-2", "<TABLE+2"), with no blanks and
// no prefix but one selector in front: read left to right, they need no
// operator stack. A term may also be such a chain in parentheses
// ("(X+2)&15"), whose outer chain waits on a small stack meanwhile. Reads the
// chains at p (not at end) up to the end into value; false for anything else
// (result may then hold part of the work).
bool readChains(const AssemblerState& s, const unsigned char* p, const Span& span, SimpleValue& result,
                int32_t& value) {
  struct Waiting {
    int32_t total;
    unsigned char op, state, selector;
  };
  Waiting waiting[MAX_CHAIN_DEPTH];
  int depth = 0;
  const unsigned char* const end = span.end;
  int32_t total = 0;
  unsigned char op = 0;        // the operator before this term; none before the first
  unsigned char state = 0;     // see ADMITTED
  unsigned char selector = 0;  // takes the whole chain, unless & | or ~ end its reach
  for (;;) {
    // The start of a chain: a selector may stand in front.
    if (*p == '<' || *p == '>') {
      selector = selectorFor(s, *p);
      state = SELECTED;
      if (++p == end) return false;
    }
    for (;;) {
      int32_t v;
      if (*p == '(') {
        if (depth == MAX_CHAIN_DEPTH || ++p == end) return false;
        waiting[depth++] = Waiting{total, op, state, selector};
        total = 0;
        op = state = selector = 0;
        break;
      }
      if (!readTerm(s, p, span, result, v)) return false;
      if (!join(op, total, v)) return false;
      // Closing parentheses end the chains they close.
      while (p != end && *p == ')') {
        if (depth == 0) return false;  // a stray one: the full evaluator's to report
        v = select(total, selector);
        ++p;
        const Waiting& outer = waiting[--depth];
        total = outer.total;
        op = outer.op;
        state = outer.state;
        selector = outer.selector;
        if (!join(op, total, v)) return false;
      }
      if (p == end) {
        if (depth != 0) return false;  // an unclosed one
        value = select(total, selector);
        return true;
      }
      op = *p++;
      const unsigned binds = ADMITTED[state][op];
      if (binds == 0 || p == end) return false;
      state = uint8_t((state & SELECTED) | binds);
    }
  }
}

// The operator-stack evaluation of any simple operand (kept apart so that
// the chains above do not pay for its set-up).
[[gnu::noinline]] bool evaluateWithStack(const AssemblerState& s, std::string_view text, const Span& span,
                                         SimpleValue& result) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = span.end;
  int32_t values[MAX_PENDING + 1];
  unsigned char ops[MAX_PENDING];
  int valueCount = 0;
  int opCount = 0;

  // Applies the operator on top of the stack to the values on top.
  auto reduce = [&]() -> bool {
    unsigned char op = ops[--opCount];
    int32_t& x = values[valueCount - 1];
    if (op == LOW_BYTE || op == HIGH_BYTE) {
      x = select(x, op);
      return true;
    }
    --valueCount;
    return join(op, values[valueCount - 1], x);
  };

  bool relationalStart = true;  // where a selector may stand
  for (;;) {
    // An operand: prefixes, then a number, a label, "*" or "(".
    while (p != end && isBlank(*p)) ++p;
    if (p == end) return false;
    unsigned char c = *p;
    if (c == '(' || c == '-' || ((c == '<' || c == '>') && relationalStart)) {
      if (opCount == MAX_PENDING) return false;
      if (c == '(') {
        ops[opCount++] = OPEN;
        relationalStart = true;
      } else if (c == '-') {
        ops[opCount++] = NEGATE;
        relationalStart = false;
      } else {
        // "<" or ">" next to another of "<=>" is a longer token.
        if (p + 1 != end && isRelational(p[1])) return false;
        ops[opCount++] = selectorFor(s, c);
        relationalStart = false;
      }
      ++p;
      continue;
    }
    int32_t v;
    if (!readTerm(s, p, span, result, v)) return false;
    values[valueCount++] = v;

    // After an operand: closing parentheses, then an operator or the end.
    for (;;) {
      // A unary minus takes the operand (or parenthesis) just completed.
      while (opCount != 0 && ops[opCount - 1] == NEGATE) {
        --opCount;
        values[valueCount - 1] = int32_t(0u - uint32_t(values[valueCount - 1]));
      }
      while (p != end && isBlank(*p)) ++p;
      c = p == end ? 0 : *p;
      int level = precedence(c);
      if (level == 0 && c != 0 && c != ')') return false;  // a comparison or anything else
      // Finish what binds at least as tightly; a selector gives way below +.
      while (opCount != 0) {
        unsigned char top = ops[opCount - 1];
        if (top == OPEN) break;
        if (top == LOW_BYTE || top == HIGH_BYTE ? level > 1 : precedence(top) < level) break;
        if (!reduce()) return false;
      }
      if (c == 0) {
        if (opCount != 0) return false;  // an unclosed parenthesis
        result.value = values[0];
        return true;
      }
      ++p;
      if (c != ')') break;
      if (opCount == 0) return false;  // a stray closing parenthesis
      --opCount;  // its OPEN
    }
    if (opCount == MAX_PENDING) return false;
    ops[opCount++] = c;
    relationalStart = precedence(c) == 1;
  }
}

// The Span of text: the current line around it may be read when text lies in
// it, and sixteen bytes after it as well when that line is in the source
// buffer.
Span spanOf(const AssemblerState& s, std::string_view text) {
  const unsigned char* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = begin + text.size();
  const std::string_view line = currentLine(s);
  const unsigned char* const lineBegin = reinterpret_cast<const unsigned char*>(line.data());
  const uintptr_t at = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t lineAt = reinterpret_cast<uintptr_t>(lineBegin);
  if (at >= lineAt && at + text.size() <= lineAt + line.size()) {
    return Span{end, s.lineInSource ? end + SOURCE_LINE_MARGIN : end, lineBegin};
  }
  return Span{end, end, begin};
}

}  // namespace

bool evaluateSimpleOperand(const AssemblerState& s, std::string_view text, SimpleValue& result) {
  result = SimpleValue();
  if (text.empty()) return false;
  const unsigned char* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const Span span = spanOf(s, text);
#if defined(KARVELO_VECTOR_NAMES)
  // The commonest operands, read the way the chains would read them, without
  // their machinery: a label plus or minus a number or neither, alone or in
  // parentheses that may be followed by an operator and a number ("PTR",
  // "PTR+1", "(X+2)&15"). They are found so before the name is looked up.
  const bool open = *begin == '(';
  LabelSum sum;
  if (readLabelSum(s, begin + open, span, sum)) {
    const unsigned char* p = sum.end;
    bool whole = !open && p == span.end;
    unsigned char op = 0;
    int32_t m = 0;
    if (open && p != span.end && *p == ')') {
      whole = ++p == span.end;
      if (!whole && (*p == '&' || *p == '|' || *p == '~' || *p == '+' || *p == '-' || *p == '*')) {
        op = *p++;
        whole = p != span.end && TERM_KINDS[*p] == DECIMAL_TERM && readNumber(p, span.end, s.radix, m) &&
                p == span.end;
      }
    }
    if (whole) {
      const int32_t value = shortLabelValue(s.globalSymbols.get(), sum.bytes, begin + open, sum.size,
                                            result.usedGlobalForward);
      const int32_t total =
          sum.minus ? int32_t(uint32_t(value) - uint32_t(sum.n)) : int32_t(uint32_t(value) + uint32_t(sum.n));
      result.value = op != 0 ? apply(op, total, m) : total;
      return true;
    }
  }
#endif
  if (readChains(s, begin, span, result, result.value)) return true;
  result = SimpleValue();
  return evaluateWithStack(s, text, span, result);
}

}  // namespace karvelo
