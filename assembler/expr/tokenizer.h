#pragma once
// The expression scanner: cuts the text in a.state.exprText into tokens.
// Its state (exprCursor, lookahead, tokenText) lives in the AssemblerState.

#include <array>
#include <string_view>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Character classes of the scanner.
enum class CharClass { Separator, Quote, Relational, Punctuation, Word, None };

namespace detail {
constexpr std::array<CharClass, 256> buildClasses() {
  std::array<CharClass, 256> classes{};
  for (auto& c : classes) c = CharClass::None;
  for (unsigned char c : std::string_view(" \t\n;")) classes[c] = CharClass::Separator;
  classes['"'] = CharClass::Quote;
  for (unsigned char c : std::string_view("<=>")) classes[c] = CharClass::Relational;
  for (unsigned char c : std::string_view("!^*/+-%$()[]{},:@#&\\|'`~")) classes[c] = CharClass::Punctuation;
  for (unsigned char c : std::string_view("._?")) classes[c] = CharClass::Word;
  classes[0x9C] = CharClass::Word;  // the pound sign of code page 437
  for (int c = '0'; c <= '9'; ++c) classes[size_t(c)] = CharClass::Word;
  for (int c = 'A'; c <= 'Z'; ++c) classes[size_t(c)] = CharClass::Word;
  for (int c = 'a'; c <= 'z'; ++c) classes[size_t(c)] = CharClass::Word;
  return classes;
}
}  // namespace detail

inline constexpr std::array<CharClass, 256> CHAR_CLASSES = detail::buildClasses();

// The class of one character (taken as an unsigned byte).
[[nodiscard]] inline CharClass charClass(unsigned char c) { return CHAR_CLASSES[c]; }

// Starts scanning text: exprText = text, lookahead = a blank, then one
// nextToken.
void startTokens(Assembler& a, std::string_view text);

// Forms the next token in tokenText (empty at the end of the text).
void nextToken(Assembler& a);

// If the token equals text (ASCII case ignored), moves to the next token and
// returns true; otherwise leaves it in place.
[[nodiscard]] bool acceptToken(Assembler& a, std::string_view text);

// Moves past a token equal to text, or reports "Unexpected token".
void expectToken(Assembler& a, std::string_view text);

}  // namespace karvelo
