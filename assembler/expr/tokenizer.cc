#include "assembler/expr/tokenizer.h"

#include <array>
#include <string>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/expr/word_span.h"
#include "common/ascii_case.h"

namespace karvelo {

namespace {

constexpr size_t countClass(CharClass wanted) {
  size_t n = 0;
  for (CharClass c : CHAR_CLASSES) n += (c == wanted) ? 1 : 0;
  return n;
}

static_assert(countClass(CharClass::Separator) == 4);
static_assert(countClass(CharClass::Quote) == 1);
static_assert(countClass(CharClass::Relational) == 3);
static_assert(countClass(CharClass::Punctuation) == 24);
static_assert(countClass(CharClass::Word) == 3 + 1 + 10 + 26 + 26);
static_assert(CHAR_CLASSES['\r'] == CharClass::None && CHAR_CLASSES[0x7F] == CharClass::None &&
              CHAR_CLASSES[0x80] == CharClass::None);

// Makes the next character of the text the lookahead; at the end of the text
// (or at a zero byte, which ends it as well) the lookahead is 0 and the
// cursor stays put.
void readChar(AssemblerState& s) {
  if (s.exprCursor < s.exprText.size() && s.exprText[s.exprCursor] != '\0') {
    s.lookahead = int16_t(static_cast<unsigned char>(s.exprText[s.exprCursor]));
    ++s.exprCursor;
  } else {
    s.lookahead = 0;
  }
}

CharClass lookaheadClass(const AssemblerState& s) { return charClass(static_cast<unsigned char>(s.lookahead)); }

void appendLookahead(AssemblerState& s) { s.tokenText.push_back(static_cast<char>(static_cast<unsigned char>(s.lookahead))); }

// Ends the run of characters that follows a character of no class.
bool endsStrayRun(int16_t c) { return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void startTokens(Assembler& a, std::string_view text) {
  AssemblerState& s = a.state;
  // Copied first: text may point into a buffer the caller changes later.
  // (assign copes with text that lies inside exprText itself.)
  s.exprText.assign(text);
  s.exprCursor = 0;
  s.lookahead = ' ';
  nextToken(a);
}

void nextToken(Assembler& a) {
  AssemblerState& s = a.state;
  s.tokenText.clear();

  // Separators, and a comment from ";" to the end of its line.
  while (s.lookahead != 0 && lookaheadClass(s) == CharClass::Separator) {
    if (s.lookahead == ';') {
      while (s.lookahead != '\n' && s.lookahead != 0) readChar(s);
    }
    readChar(s);
  }
  if (s.lookahead == 0) return;

  switch (lookaheadClass(s)) {
    case CharClass::Quote:
      // The string runs to its closing quote, or to the end of the text when
      // it is not closed.
      do {
        appendLookahead(s);
        readChar(s);
      } while (s.lookahead != '"' && s.lookahead != 0);
      if (s.lookahead == '"') appendLookahead(s);
      readChar(s);
      return;
    case CharClass::Relational:
      while (lookaheadClass(s) == CharClass::Relational) {
        appendLookahead(s);
        readChar(s);
      }
      return;
    case CharClass::Punctuation:
      appendLookahead(s);
      readChar(s);
      return;
    case CharClass::Word: {
      // The lookahead is the character just before the cursor; the run is
      // taken in one piece.
      const std::string& text = s.exprText;
      const size_t end = wordSpan(text.data(), s.exprCursor, text.size());
      s.tokenText.assign(text, s.exprCursor - 1, end - s.exprCursor + 1);
      s.exprCursor = end;
      readChar(s);
      return;
    }
    case CharClass::Separator:  // skipped above
    case CharClass::None:
      break;
  }

  // A character of no class. Its run up to the next blank, tab, line feed or
  // carriage return still forms a token. A carriage return is never consumed:
  // the token is empty and every later token of this text meets it again.
  unsigned code = unsigned(static_cast<unsigned char>(s.lookahead));
  reportError(a, UNKNOWN_CHARACTER, "#%u (%c)", code, int(code));
  while (!endsStrayRun(s.lookahead)) {
    appendLookahead(s);
    readChar(s);
  }
}

bool acceptToken(Assembler& a, std::string_view text) {
  if (!common::equalsIgnoreCase(a.state.tokenText, text)) return false;
  nextToken(a);
  return true;
}

void expectToken(Assembler& a, std::string_view text) {
  if (common::equalsIgnoreCase(a.state.tokenText, text)) {
    nextToken(a);
    return;
  }
  reportError(a, UNEXPECTED_TOKEN, "'%s' (Got '%s')", std::string(text).c_str(), a.state.tokenText.c_str());
}

}  // namespace karvelo
