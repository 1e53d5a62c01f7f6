// The expression scanner and evaluator, in process: values, tokens and the
// exact error output.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/core/assembler_state.h"
#include "assembler/expr/evaluator.h"
#include "assembler/expr/simple_operand.h"
#include "assembler/expr/tokenizer.h"
#include "assembler/expr/word_span.h"
#include "assembler/symbols/symbol_table.h"
#include "tests/support/assemble.h"
#include "tests/support/fake_platform.h"

namespace {

using karvelo::CharClass;
using karvelo::GLOBAL_FORWARD;
using karvelo::LOCAL_FORWARD;

// An assembler with its two label tables and a known position, so that the
// error blocks read "*** L" / "In line 3 of file t.asm at location 4096".
class ExprTest : public ::testing::Test {
 protected:
  // Both tables must exist before the first call of global() or local(), which use them without a
  // check. The values are chosen to tell operators apart: X has three different bytes, 01 23 45,
  // and M is negative, so the sign shows in ^M.
  ExprTest() : a(out, fake.platform()) {
    a.state.globalSymbols = karvelo::createSymbols(a, "Symbol table");
    a.state.localSymbols = karvelo::createSymbols(a, "Local symbol table");
    a.state.lineBuffer = "L";
    a.state.sourceName = "t.asm";
    a.state.lineNumber = 3;
    a.state.locationCounter = 0x1000;
    global("X", 0x12345);
    global("M", -1);
    global("LOOP", 7);
    global("\x9C" "P", 3);  // a name with the pound sign
    local("loc", 9);
  }

  void global(const char* name, int32_t value) { karvelo::addSymbol(a, *a.state.globalSymbols, name, value); }
  void local(const char* name, int32_t value) { karvelo::addSymbol(a, *a.state.localSymbols, name, value); }

  // The tokens of text up to the first empty one (at most 64).
  std::vector<std::string> tokens(const std::string& text) {
    // startTokens already loads the first token, so the loop stores before it advances. The limit
    // of 64 ends the loop if the scanner ever stops moving forward.
    std::vector<std::string> result;
    karvelo::startTokens(a, text);
    while (!a.state.tokenText.empty() && result.size() < 64) {
      result.push_back(a.state.tokenText);
      karvelo::nextToken(a);
    }
    return result;
  }

  // What was printed, condensed: the message of every block, and every
  // detail line as it stands, joined with "|".
  std::string printed() {
    std::string text = out.str();
    // Emptying the output makes each call return only what was printed since the last one. A test
    // that skips the call passes its messages on to the next comparison.
    out.clear();
    std::string summary;
    std::istringstream lines(text);
    std::string line;
    // Lines are split at \n only, so a carriage return quoted in a detail line stays in the text
    // and can be compared.
    while (std::getline(lines, line)) {
      // Drops the parts that are the same in every block: the blank line, the source line and the
      // position set in the constructor. A test that changes that position would find the line in
      // its summary.
      if (line.empty() || line == "*** L" || line == "*** In line 3 of file t.asm at location 4096") continue;
      if (!summary.empty()) summary += "|";
      // A message line ends in a blank and a detail line does not, which is how the two are told
      // apart. "*** Error in expression " loses four characters in front and one behind; "*** #13
      // (\r)" is kept whole.
      if (line.size() > 4 && line.compare(0, 4, "*** ") == 0 && line.back() == ' ') {
        summary += line.substr(4, line.size() - 5);
      } else {
        summary += line;
      }
    }
    return summary;
  }

  // The assembler is built from out and fake, so both must be declared before it: members are
  // built in the order of declaration and destroyed in reverse.
  testing_support::StringOutput out;
  testing_support::FakePlatform fake;
  karvelo::Assembler a;
};

TEST_F(ExprTest, CharacterClasses) {
  // The loop variables are unsigned because \x9C would be negative where plain char is signed.
  for (unsigned char c : std::string(" \t\n;")) EXPECT_EQ(karvelo::charClass(c), CharClass::Separator) << int(c);
  EXPECT_EQ(karvelo::charClass('"'), CharClass::Quote);
  for (unsigned char c : std::string("<=>")) EXPECT_EQ(karvelo::charClass(c), CharClass::Relational) << c;
  for (unsigned char c : std::string("!^*/+-%$()[]{},:@#&\\|'`~")) {
    EXPECT_EQ(karvelo::charClass(c), CharClass::Punctuation) << c;
  }
  for (unsigned char c : std::string("._?09AZaz\x9C")) EXPECT_EQ(karvelo::charClass(c), CharClass::Word) << int(c);
  // These codes include both neighbours of \x9C, so the pound sign must be a single exception and
  // not part of a range. The carriage return has no class either, although tab and newline are
  // separators.
  for (int c : {0, 1, int('\r'), 0x1B, 0x7F, 0x80, 0x9B, 0x9D, 0xB1, 0xFF}) {
    EXPECT_EQ(karvelo::charClass(static_cast<unsigned char>(c)), CharClass::None) << c;
  }
}

TEST_F(ExprTest, Tokens) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  };
  // Relational characters gather into one token, so <<=> stays whole, while every punctuation
  // character stands alone and && gives two. A semicolon starts a comment that ends at the
  // newline, except inside double quotes; an unclosed quote runs to the end of the text. Literals
  // are split after \x9C where the next letter, such as A, would otherwise be read as part of the
  // hex escape.
  const std::vector<Case> cases = {
      {"$1F", {"$", "1F"}},
      {"$ 1F", {"$", "1F"}},
      {"<>5", {"<>", "5"}},
      {"<=", {"<="}},
      {"=<", {"=<"}},
      {"a<<=>b", {"a", "<<=>", "b"}},
      {"a&&b", {"a", "&", "&", "b"}},
      {"a||b", {"a", "|", "|", "b"}},
      {"\"AB\"+1", {"\"AB\"", "+", "1"}},
      {"\"A;B\"", {"\"A;B\""}},
      {"\"\"\"", {"\"\"", "\""}},
      {"\"open ;x", {"\"open ;x"}},
      {"5 ; comment", {"5"}},
      {"5 ; comment\n+1", {"5", "+", "1"}},
      {" \t1\t+\n2 ", {"1", "+", "2"}},
      {"1F 100 LOOP a.b 1.5 ?x_y", {"1F", "100", "LOOP", "a.b", "1.5", "?x_y"}},
      {"\x9C" "AB+1", {"\x9C" "AB", "+", "1"}},
      {"!^*/+-%$()[]{},:@#&\\|'`~",
       {"!", "^", "*", "/", "+", "-", "%", "$", "(", ")", "[", "]", "{", "}", ",", ":", "@", "#", "&", "\\", "|",
        "'", "`", "~"}},
      {"", {}},
      {" ; only a comment", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens(c.text), c.tokens);
    EXPECT_EQ(printed(), "");
  }
}

// Asking for more tokens after the end is allowed: the first call moves past the 1, the other two
// change nothing. A parser can therefore look for an operator or a closing bracket without testing
// for the end first.
TEST_F(ExprTest, EndOfTextStaysEmpty) {
  karvelo::startTokens(a, "1");
  karvelo::nextToken(a);
  karvelo::nextToken(a);
  karvelo::nextToken(a);
  EXPECT_EQ(a.state.tokenText, "");
  EXPECT_EQ(a.state.lookahead, 0);
}

TEST_F(ExprTest, CharacterOfNoClassStillFormsAToken) {
  // The run up to the next blank is one token; the message shows the code.
  EXPECT_EQ(tokens("\x80" "A+1;x 2"), (std::vector<std::string>{"\x80" "A+1;x", "2"}));
  EXPECT_EQ(out.str(),
            "\n*** L\n*** Unknown character \n*** In line 3 of file t.asm at location 4096\n"
            "*** #128 (\x80)\n");
  // The message and its detail line together count as one error, and the rest of the run, +1;x,
  // adds none.
  EXPECT_EQ(a.state.errorCount, 1);
}

// Unlike \x80 above, the carriage return gives an empty token and the scanner stays in front of
// it. Each further nextToken reports it again, and +2 is never reached.
TEST_F(ExprTest, CarriageReturnIsNeverConsumed) {
  karvelo::startTokens(a, "1\r+2");
  EXPECT_EQ(a.state.tokenText, "1");
  karvelo::nextToken(a);
  EXPECT_EQ(a.state.tokenText, "");
  karvelo::nextToken(a);
  EXPECT_EQ(a.state.tokenText, "");
  EXPECT_EQ(printed(), "Unknown character|*** #13 (\r)|Unknown character|*** #13 (\r)");
}

// acceptToken compares the whole token without regard to case, so LD does not match lda, and it
// moves on only when it matches. expectToken reports a mismatch but leaves the token in place,
// which is why the bracket is still there for the second call.
TEST_F(ExprTest, AcceptAndExpect) {
  karvelo::startTokens(a, "lda )");
  EXPECT_FALSE(karvelo::acceptToken(a, "LD"));
  EXPECT_TRUE(karvelo::acceptToken(a, "LDA"));
  karvelo::expectToken(a, "'");
  EXPECT_EQ(a.state.tokenText, ")");
  karvelo::expectToken(a, ")");
  EXPECT_EQ(a.state.tokenText, "");
  EXPECT_EQ(out.str(),
            "\n*** L\n*** Unexpected token \n*** In line 3 of file t.asm at location 4096\n"
            "*** ''' (Got ')')\n");
}

struct ValueCase {
  const char* text;
  int32_t value;
  // Rows that leave this out expect silence, so an unexpected message fails them even when the
  // value is right.
  const char* printed = "";  // condensed output, see printed()
};

// A malformed operand often draws no message: a missing value reads as GLOBAL_FORWARD, as for an
// empty text or 1+<X, and tokens left over after a complete value are ignored, so 5 6 is 5.
// Callers cannot tell the first case from an undefined label by the value alone.
TEST_F(ExprTest, Values) {
  // Sums are formed before &: 1+1&6 is 2&6, or 2, where the other order would give 1. A byte
  // selector covers the whole sum after it: <$12FF+1 is the low byte of $1300, or 0. Arithmetic
  // wraps at 32 bits, so 4294967297 is 1, and $80000000/-1 stays INT32_MIN, a quotient that plain
  // int32_t division cannot represent. In a double-quoted constant the first character is the low
  // byte and a third is ignored.
  const std::vector<ValueCase> cases = {
      // precedence and grouping
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"10-4-3", 3},
      {"-7/2", -3},
      {"7/-2", -3},
      {"-2*3", -6},
      {"- -5", 5},
      {"6~3", 5},
      {"6&3", 2},
      {"6|3", 7},
      {"1|2&3", 3},
      {"1+1&6", 2},
      {"((1))+((2))", 3},
      // comparisons: signed, grouping from the right
      {"1=1=1", 1},
      {"2=2=2", 0},
      {"1<2=0", 0},
      {"3>2", 1},
      {"-1<0", 1},
      {"$FFFFFFFF<1", 1},
      {"3<>3", 0},
      {"2<=2", 1},
      {"3>=4", 0},
      {"1+1=2", 1},
      {"2=1+1", 1},
      // byte selectors
      {"<$1234", 0x34},
      {">$1234", 0x12},
      {"<$12FF+1", 0},
      {">-1", 0xFF},
      {"$34= <$1234", 1},
      {"$34=<$1234", 0x34},  // "=<" is one token that no operator matches
      // numbers
      {"$FF", 255},
      {"$ff", 255},
      {"%11111111", 255},
      {"$ 10", 16},
      {"$", 0},
      {"%", 0},
      {"$1G", 1, "Bad character in hex constant"},
      {"$(", 0, "Bad character in hex constant"},
      {"%102", 2, "Bad character in binary constant"},
      {"12AB", 12, "Bad character in binary constant"},
      {"1.5", 1, "Bad character in binary constant"},
      {"4294967297", 1},
      {"$7FFFFFFF+1", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"$80000000/-1", INT32_MIN},
      {"$FFFFFFFF*$FFFFFFFF", 1},
      // character constants
      {"\"A\"", 65},
      {"\"AB\"", 0x4241},
      {"\"ABC\"", 0x4241},
      {"\"\"", 34},
      {"\"a\"", 0x61},
      {"\"{\"", 0},
      {"\"\x9C\"", 0x5C},
      {"\"A", 65},
      {"'A'", 65},
      {"'AB'", 65},
      {"'A", 65, "Unexpected token|*** ''' (Got '')"},
      {"'A'+1", 66},
      // location counter
      {"*", 0x1000},
      {"*+2", 0x1002},
      {"* * 2", 0x2000},
      {"**2", 0x2000},
      // labels
      {"LOOP", 7},
      {"loop+1", 8},
      {"\x9C" "P", 3},
      {"!loc", 9},
      {"^X", 1},
      {"^M", -1},
      {"^!loc", 0},
      {"<X", 0x45},
      {">X", 0x23},
      // leftovers and malformed operands
      {"5 6", 5},
      {"5)", 5},
      {"(1", 1, "Unexpected token|*** ')' (Got '')"},
      {"(1]", 1, "Unexpected token|*** ')' (Got ']')"},
      {"", GLOBAL_FORWARD},
      {"+1", GLOBAL_FORWARD},
      {"1+<X", GLOBAL_FORWARD},
      {"[1]", GLOBAL_FORWARD},
      {"{1}", GLOBAL_FORWARD},
      {"<>5", GLOBAL_FORWARD},
      {"X&&X", GLOBAL_FORWARD},
      {"1\r+2", 1, "Unknown character|*** #13 (\r)"},
      {"\x80+1", GLOBAL_FORWARD, "Unknown character|*** #128 (\x80)"},
      // forward references
      {"UNDEF", GLOBAL_FORWARD},
      {"UNDEF/2", GLOBAL_FORWARD},
      {"^UNDEF", GLOBAL_FORWARD},
      {"!fwd", LOCAL_FORWARD},
      {"!", LOCAL_FORWARD},
      {"!fwd+1", LOCAL_FORWARD},
      {"!fwd+UNDEF", GLOBAL_FORWARD, "Mixing local and global forwardrefs"},
      // division by zero: silent while a label is undefined
      {"1/0", 0, "Error in expression"},
      {"5/(3-3)+1", 1, "Error in expression"},
      {"1/LATER", GLOBAL_FORWARD},
      {"1/!later", LOCAL_FORWARD},
      {"0/5", 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.text);
    // All rows run on one assembler, so the table also needs every evaluation to drop the tokens
    // and forward flags of the row before.
    EXPECT_EQ(karvelo::evaluateExpression(a, c.text), c.value);
    EXPECT_EQ(printed(), c.printed);
  }
}

TEST_F(ExprTest, SwappedSelectors) {
  // Only the selectors in front of a value are exchanged: with X at 0x12345, <X now gives 0x23 and
  // >X gives 0x45.
  a.state.swapAngleOperators = 1;
  const std::vector<ValueCase> cases = {
      {"<$1234", 0x12},
      {">$1234", 0x34},
      {"<X", 0x23},
      {">X", 0x45},
      {"1<2", 1},  // comparisons keep their meaning
      {"2>1", 1},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(karvelo::evaluateExpression(a, c.text), c.value);
    EXPECT_EQ(printed(), c.printed);
  }
}

TEST_F(ExprTest, Radix) {
  struct Case {
    int16_t radix;
    const char* text;
    int32_t value;
    const char* printed;
  };
  // A number must start with a digit, so 0FF is 255 in radix 16 but FF is an undefined label.
  // Reading stops at the first digit that does not fit and keeps what came before: 19 in octal
  // gives 1. A $ overrides the radix, so $19 is 25. Every radix shares the message about a binary
  // constant.
  const std::vector<Case> cases = {
      {16, "0FF", 255, ""},
      {16, "FF", GLOBAL_FORWARD, ""},
      {16, "10", 16, ""},
      {16, "0G", 0, "Bad character in binary constant"},
      {2, "101", 5, ""},
      {2, "2", 0, "Bad character in binary constant"},
      {8, "19", 1, "Bad character in binary constant"},
      {8, "$19", 25, ""},
      {1, "000", 0, ""},
      {1, "01", 0, "Bad character in binary constant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
    a.state.radix = c.radix;
    EXPECT_EQ(karvelo::evaluateExpression(a, c.text), c.value);
    EXPECT_EQ(printed(), c.printed);
  }
}

// When both kinds of undefined label occur, both flags are set, but the value can hold only one
// marker and the global one wins.
TEST_F(ExprTest, ForwardFlags) {
  EXPECT_EQ(karvelo::evaluateExpression(a, "UNDEF+!fwd"), GLOBAL_FORWARD);
  EXPECT_TRUE(a.state.usedGlobalForward);
  EXPECT_TRUE(a.state.usedLocalForward);
  EXPECT_EQ(printed(), "Mixing local and global forwardrefs");
  // Each evaluation starts afresh.
  EXPECT_EQ(karvelo::evaluateExpression(a, "1"), 1);
  EXPECT_FALSE(a.state.usedGlobalForward);
  EXPECT_FALSE(a.state.usedLocalForward);
  // A label whose value is a marker is defined: the flags stay clear, but the
  // result reads as a forward reference to every caller.
  global("MARK", LOCAL_FORWARD);
  // The value alone therefore does not prove that a label is undefined; the flags show the
  // difference.
  EXPECT_EQ(karvelo::evaluateExpression(a, "MARK"), LOCAL_FORWARD);
  EXPECT_FALSE(a.state.usedLocalForward);
}

TEST_F(ExprTest, MissingTablesCountAsEmpty) {
  // With a table gone, labels that the constructor defined turn into forward references, without a
  // message. The local table goes first, so the first check still runs with the global one
  // present.
  a.state.localSymbols.reset();
  EXPECT_EQ(karvelo::evaluateExpression(a, "!loc"), LOCAL_FORWARD);
  a.state.globalSymbols.reset();
  EXPECT_EQ(karvelo::evaluateExpression(a, "LOOP"), GLOBAL_FORWARD);
  EXPECT_EQ(printed(), "");
}

TEST_F(ExprTest, ForwardReferencesDisabled) {
  a.state.noForwardGlobal = 1;
  // Two undefined labels draw one message, because the refusal is reported once for an expression.
  // The marker is still returned, so the caller can go on as it does for an accepted forward
  // reference.
  EXPECT_EQ(karvelo::evaluateExpression(a, "UNDEF+UNDEF2"), GLOBAL_FORWARD);
  EXPECT_EQ(printed(), "Forward references disabled");
  EXPECT_EQ(karvelo::evaluateExpression(a, "!fwd"), LOCAL_FORWARD);
  EXPECT_EQ(printed(), "");
  a.state.noForwardLocal = 1;
  EXPECT_EQ(karvelo::evaluateExpression(a, "!fwd"), LOCAL_FORWARD);
  EXPECT_EQ(printed(), "Forward references disabled");
  // With both refusals on and both kinds present, the mix is reported first and the refusal again
  // only once.
  EXPECT_EQ(karvelo::evaluateExpression(a, "!fwd+UNDEF"), GLOBAL_FORWARD);
  EXPECT_EQ(printed(), "Mixing local and global forwardrefs|Forward references disabled");
}

TEST_F(ExprTest, ErrorBlockOfADivisionByZero) {
  EXPECT_EQ(karvelo::evaluateExpression(a, "1/0"), 0);
  // Compares the raw output, since printed() would remove the source line and the position that
  // this test is about.
  EXPECT_EQ(out.str(), "\n*** L\n*** Error in expression \n*** In line 3 of file t.asm at location 4096\n");
  EXPECT_EQ(a.state.errorCount, 1);
}

// The scanner must keep its own copy: after the caller's string has changed, the next tokens are
// still + and then the end.
TEST_F(ExprTest, TextIsCopied) {
  std::string text = "1+";
  karvelo::startTokens(a, text);
  text = "garbage";
  karvelo::nextToken(a);
  karvelo::nextToken(a);
  EXPECT_EQ(a.state.tokenText, "");
  // An evaluation of the scanner's own text works as well.
  a.state.exprText = "2*3";
  // Here the argument is the very string that the scanner fills, so storing the new text must not
  // destroy it before it has been read.
  EXPECT_EQ(karvelo::evaluateExpression(a, a.state.exprText), 6);
}

// Parentheses, signs and chained comparisons nest once for each occurrence, so without a limit
// 100000 of them could exhaust the stack. Past the limit the value is 0 with a single error:
// neither the missing brackets nor UNDEF in the last text adds a message or a marker.
TEST_F(ExprTest, DeepNestingEndsWithOneError) {
  const size_t n = 100000;
  const std::vector<std::string> texts = {
      std::string(n, '(') + "1" + std::string(n, ')'),
      std::string(n, '-') + "1",
      [&] {
        // A comparison takes the rest of the chain as its right side, so every = adds one level.
        std::string t;
        for (size_t i = 0; i < n; ++i) t += "1=";
        return t + "1";
      }(),
      std::string(n, '(') + "UNDEF",
  };
  for (const std::string& text : texts) {
    // Cuts the trace short, since the full text has at least 100000 characters.
    SCOPED_TRACE(text.substr(0, 8));
    EXPECT_EQ(karvelo::evaluateExpression(a, text), 0);
    EXPECT_EQ(printed(), "Error in expression");
  }
  // Up to 500 levels are evaluated as usual.
  EXPECT_EQ(karvelo::evaluateExpression(a, std::string(500, '(') + "1" + std::string(500, ')')), 1);
  // An even number of signs cancels out, so 500 of them leave 1.
  EXPECT_EQ(karvelo::evaluateExpression(a, std::string(500, '-') + "1"), 1);
  EXPECT_EQ(printed(), "");
  // One level more than the 500 accepted above is enough for the error, which fixes the limit
  // exactly.
  EXPECT_EQ(karvelo::evaluateExpression(a, std::string(501, '(') + "1" + std::string(501, ')')), 0);
  EXPECT_EQ(printed(), "Error in expression");
}

TEST_F(ExprTest, LongFlatExpressions) {
  std::string text = "0";
  // Terms joined by + are no nesting, so a chain of any length must stay clear of the level limit;
  // the 100000 ones add up to 100000.
  for (int i = 0; i < 100000; ++i) text += "+1";
  EXPECT_EQ(karvelo::evaluateExpression(a, text), 100000);
  std::string name(5000, 'Q');
  global(name.c_str(), 42);
  // The name is 5000 characters long, so a scanner or table that cut names short would have to do
  // so alike to find it.
  EXPECT_EQ(karvelo::evaluateExpression(a, name + "+1"), 43);
  EXPECT_EQ(printed(), "");
}

// Through the whole program: deferred operands are evaluated again at the end.
TEST(ExprAssemble, DeferredDivision) {
  auto r = testing_support::assemble(" DB 10/LATER,<*,>*\nLATER EQU 2\n");
  // The deferred 10/2 gives 05. The * follows each item: the second byte lies at $0201, so <* is
  // 01, and >* is 02.
  EXPECT_EQ(testing_support::hexBytes(r.object), "05 01 02");
  EXPECT_EQ(r.status, 0) << r.out;

  // The divisor is only known to be zero once LATER is defined.
  r = testing_support::assemble(" DB 10/LATER\nLATER EQU 0\n");
  // The error comes up only when the operand is evaluated again at the end; the byte is then 0,
  // the value of a failed division.
  EXPECT_EQ(testing_support::hexBytes(r.object), "00");
  EXPECT_NE(r.out.find("*** Error in expression \n"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(ExprAssemble, BugOptionSwapsSelectors) {
  const std::string source = " LDA #<$1234\n LDX #>$1234\n";
  EXPECT_EQ(testing_support::hexBytes(testing_support::assemble(source).object), "A9 34 A2 12");
  // The option exchanges the selectors just as swapAngleOperators does above: each instruction
  // gets the other byte of $1234.
  EXPECT_EQ(testing_support::hexBytes(testing_support::assemble(source, {"-bug"}).object), "A9 12 A2 34");
}

}  // namespace

// The shortcut for simple operands must give what the full descent gives:
// the value, the forward flags and every message. Random texts over a small
// alphabet of numbers, labels (defined, undefined, holding a marker, local
// and global), every operator and the characters that must send a text to
// the full evaluator.
TEST_F(ExprTest, SimpleOperandsAgreeWithTheFullEvaluator) {
  // A defined label that holds the marker value sets no forward flag, and the shortcut has to keep
  // that difference. Zero offers a divisor that is a label and is also found in lower case.
  global("MARKER", GLOBAL_FORWARD);
  global("Zero", 0);
  // The runs of 30 brackets or signs bring in nesting, and the zero byte is built by count because
  // a literal would end at it. No piece is empty, so every operand has at least one character.
  const std::vector<std::string> pieces = {
      "0", "1", "7", "255", "65535", "4294967295", "12", "0FF", "1A", "$FF", "$d020", "$", "$ 1", "$G",
      "%101", "%2", "%", "$7B", "$FFFFFFFFF", "%11111111", "$0", "X", "x", "M", "LOOP", "UNDEF", "MARKER", "zero", "!loc", "!nope", "! loc", "*",
      "+", "-", "*", "/", "&", "|", "~", "(", ")", " ", "\t", "<", ">", "=", "^", "'", "\"A\"", ";", ",",
      "#", "\x9C" "P", "\x01", std::string(1, '\0'), ".", "_", "?", "-1", "--2", "(1)", "2/0", "<>", "<=",
      ">>", "< ", "<X", ">$1234", std::string(30, '('), std::string(30, ')'), std::string(30, '-'), "/UNDEF",
      " *", "+ ", "\t/ ", " -", "!"};
  // The start value is fixed, so a text that fails comes up again in the next run.
  uint32_t seed = 20261222;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits by definition. The low bits of such a generator repeat
    // after few steps, so the lowest eight are dropped before the callers take a remainder.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  struct Outcome {
    int32_t value;
    bool global;
    bool local;
    int32_t errors;
    std::string printed;
  };
  // The argument is evaluated before the body runs, so the flags and errors read here belong to
  // that evaluation. Clearing the output and the error count lets the next evaluator start level
  // with it.
  auto outcome = [&](int32_t value) {
    Outcome o{value, a.state.usedGlobalForward, a.state.usedLocalForward, a.state.errorCount, printed()};
    a.state.errorCount = 0;
    return o;
  };
  int taken = 0;
  int forward = 0;
  int lone = 0;
  // The text stands alone, or sits inside a longer text, whose bytes after
  // it must not count.
  std::string around;
  for (int round = 0; round < 50000; ++round) {
    std::string operand;
    size_t length = 1 + next() % 7;
    for (size_t i = 0; i < length; ++i) operand += pieces[next() % pieces.size()];
    a.state.radix = std::array<int16_t, 4>{2, 8, 10, 16}[next() % 4];  // every radix RADIX sets
    a.state.swapAngleOperators = int16_t(next() % 2);
    a.state.noForwardGlobal = int16_t(next() % 4 == 0);
    a.state.noForwardLocal = int16_t(next() % 4 == 0);
    const std::string before = std::string(next() % 20, 'L');
    std::string after;  // what follows in the text: anything
    for (size_t i = next() % 4; i > 0; --i) after += pieces[next() % pieces.size()];
    std::string_view text = operand;
    if (round % 2 == 1) {
      // The L characters in front could merge with a label, and the pieces behind could continue a
      // number, so an evaluator that reads outside the view would give another value.
      around = before + operand + after;
      text = std::string_view(around).substr(before.size(), operand.size());
    }
    SCOPED_TRACE(text);
    const karvelo::SimpleValue simple = karvelo::evaluateSimpleOperand(a.state, text);
    // An item of a data list, read first as a lone number, comes to the same.
    const karvelo::SimpleValue item = karvelo::evaluateSimpleItem(a.state, text);
    // Both readers must also agree on which texts they decline, so this check stands before the
    // jump for texts that are not simple.
    EXPECT_EQ(item.isSimple, simple.isSimple);
    if (!simple.isSimple) continue;
    ++taken;
    forward += simple.forwards != 0;
    lone += text[0] == '$' || text[0] == '%' || (text[0] >= '0' && text[0] <= '9');
    EXPECT_EQ(item.forwards, simple.forwards);
    EXPECT_EQ(item.value, simple.value);
    Outcome shortcut = outcome(karvelo::evaluateExpression(a, text));
    Outcome listed = outcome(karvelo::evaluateExpression<true>(a, text));
    // The full descent is the reference: the ordinary call and the one for list items are both
    // measured against it, down to the printed text.
    Outcome descent = outcome(karvelo::evaluateByDescent(a, text));
    for (const Outcome* o : {&shortcut, &listed}) {
      EXPECT_EQ(o->value, descent.value);
      EXPECT_EQ(o->global, descent.global);
      EXPECT_EQ(o->local, descent.local);
      EXPECT_EQ(o->errors, descent.errors);
      EXPECT_EQ(o->printed, descent.printed);
    }
  }
  // Enough texts are simple, with and without forward references, and
  // start as a lone number would, for the comparison to mean something.
  EXPECT_GT(taken, 4000);
  EXPECT_GT(forward, 1000);
  // If the shortcut declined everything, the loop would compare nothing and still pass; these
  // lower bounds make such a run fail.
  EXPECT_GT(lone, 1000);
  // The random rounds leave their last radix and switches behind, so they are put back to plain
  // decimal before the fixed texts.
  a.state.radix = 10;
  a.state.swapAngleOperators = a.state.noForwardGlobal = a.state.noForwardLocal = 0;
  for (const char* text : {"<X", ">X+1", "<X&>X", "X+3", " ( LOOP + 2 ) & 15 ", "-$10*2", "!loc|%11", "*-LOOP/2",
                           "M~1", "UNDEF+1", "!nope", "(X+2)&15", "((M-1)+(X))*2", "(<X+1)|1", ">(X+1)",
                           "(UNDEF)", "(X-1)*2", "(X+2)~255", "(X)", "(X)|1", "(UNDEF+1)&7", "(X+1)/2",
                           "(M-10)-1", "LOOP-65535", "x+0", "X+3 *2", "X * 2 + 1\t", "- X", "<X +1", "(X+1 ) &7",
                           "M -1*2 ~ !loc", "* - 1", "%11 /2", "X& 1", "( X)"}) {
    // Demands that the shortcut itself takes these forms; the comparison of values alone would
    // also pass if they all went to the full evaluator.
    EXPECT_TRUE(karvelo::evaluateSimpleOperand(a.state, text).isSimple) << text;
    EXPECT_EQ(karvelo::evaluateExpression(a, text), karvelo::evaluateByDescent(a, text)) << text;
  }
  printed();
}

// The word scanner against the character classes, for every byte at every
// position of texts around the sixteen-byte steps.
TEST(WordSpan, EndsAtTheFirstCharacterThatIsNoWordCharacter) {
  for (int b = 0; b < 256; ++b) {
    // The character classes serve as the reference, so the fast scanner cannot drift away from
    // what the tokenizer calls a word.
    const bool word = karvelo::charClass(static_cast<unsigned char>(b)) == CharClass::Word;
    // Lengths just below, at and above 16 and 32 cover texts with no full step, whole steps, and a
    // rest behind them.
    for (size_t length : {1u, 5u, 15u, 16u, 17u, 31u, 33u, 40u}) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'q');
        text[at] = char(b);
        text += "+-";  // past the end: must not be looked at as part of the text
        // Every start lies at or before the byte under test, so the scan must meet it.
        for (size_t from : {size_t(0), at / 2, at}) {
          // The result is a position in the text and not a count from the start. With length 17, a
          // + at 16 and a scan from 8, the answer is 16; a word character there gives 17.
          size_t expected = word ? length : at;
          // Stops at the first mismatch, since one wrong byte class would otherwise fail for many
          // lengths and positions.
          ASSERT_EQ(karvelo::wordSpan(text.data(), from, length), expected)
              << "byte " << b << " length " << length << " at " << at << " from " << from;
        }
      }
    }
  }
}
