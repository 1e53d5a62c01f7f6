#pragma once
// The expression scanner: cuts the text in a.state.exprText into tokens.
// Its state (exprCursor, lookahead, tokenText) lives in the AssemblerState.

#include <string_view>

#include "assembler/driver/assembler_state.h"

namespace karvelo {

// Character classes of the scanner.
enum class CharClass { Separator, Quote, Relational, Punctuation, Word, None };

// The class of one character (taken as an unsigned byte).
[[nodiscard]] CharClass charClass(unsigned char c);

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
