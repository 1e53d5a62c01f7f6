#include "cbmfile/tokenizer.h"

#include <optional>

#include "basiclist/keyword_table.h"
#include "basiclist/program_decoder.h"
#include "cbmfile/addresses.h"
#include "cbmfile/basic_tokens.h"
#include "cbmfile/listing_forms.h"
#include "common/format.h"

namespace cbmfile {

namespace {

constexpr std::string_view HEADING = "FILE:";

// One character of a listing line and the column it stands in.
struct Char {
  char c;
  size_t column;
};

ListingError errorAt(size_t line, size_t column, std::string message) {
  return ListingError{line, column, std::move(message)};
}

// The characters of a line: the UTF-8 pound and pi signs become their code
// page 437 bytes; control characters and other bytes beyond ASCII are never
// written by the lister.
std::optional<ListingError> decodeLine(std::string_view raw, size_t lineNumber, std::vector<Char>& chars) {
  chars.clear();
  size_t column = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    ++column;
    unsigned char b = static_cast<unsigned char>(raw[i]);
    char c = raw[i];
    if (b == 0xC2 && i + 1 < raw.size() && static_cast<unsigned char>(raw[i + 1]) == 0xA3) {
      c = POUND_CP437;
      ++i;
    } else if (b == 0xCF && i + 1 < raw.size() && static_cast<unsigned char>(raw[i + 1]) == 0x80) {
      c = PI_CP437;
      ++i;
    } else if (b < 32) {
      return errorAt(lineNumber, column, common::format("control character %u: the listing writes none", unsigned(b)));
    } else if (b >= 128 && c != POUND_CP437 && c != PI_CP437) {
      return errorAt(lineNumber, column,
                     common::format("byte 0x%02X is neither the pound nor the pi sign (code page 437 or UTF-8)",
                                    unsigned(b)));
    }
    chars.push_back(Char{c, column});
  }
  return std::nullopt;
}

// The text of chars from..to, both included.
std::string textOf(const std::vector<Char>& chars, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i <= to; ++i) text.push_back(chars[i].c);
  return text;
}

bool isBraceNumber(std::string_view form) {
  if (form.size() < 3) return false;
  for (size_t i = 1; i + 1 < form.size(); ++i) {
    if (form[i] < '0' || form[i] > '9') return false;
  }
  return true;
}

// Tokenises the text of one program line.
class LineTokenizer {
 public:
  LineTokenizer(const OutsideForms& forms, const std::vector<Char>& chars, size_t lineNumber)
      : forms_(forms), chars_(chars), lineNumber_(lineNumber) {}

  // Fills text with the line's bytes, from chars[start] on.
  std::optional<ListingError> run(size_t start, std::string& text) {
    text_ = &text;
    i_ = start;
    while (i_ < chars_.size()) {
      std::optional<ListingError> problem = step();
      if (problem) return problem;
    }
    return std::nullopt;
  }

 private:
  enum class Mode { NORMAL, DATA, REM };

  std::optional<ListingError> step() {
    const Char& here = chars_[i_];
    if (here.c == '"') {
      quoted_ = !quoted_;
      ++i_;
      return emit(QUOTE, here.column);
    }
    if (quoted_) return quotedCharacter();
    if (mode_ == Mode::NORMAL) {
      if (here.c == '?') {
        ++i_;
        return emit(PRINT_TOKEN, here.column);
      }
      if (std::optional<ListingError> problem; matchKeyword(problem)) return problem;
    }
    std::optional<uint8_t> b;
    if (std::optional<ListingError> problem = outsideCharacter(b)) return problem;
    if (mode_ == Mode::DATA && *b == ':') mode_ = Mode::NORMAL;
    return emit(*b, here.column);
  }

  // The first keyword of the token table whose text stands at the current
  // character; false when none does.
  bool matchKeyword(std::optional<ListingError>& problem) {
    for (const pembrix::KeywordRow& row : pembrix::keywordTable) {
      if (!startsHere(row.keyword)) continue;
      size_t column = chars_[i_].column;
      std::string& text = *text_;
      // The blank the lister writes in front of a keyword that follows a
      // character.
      if (!text.empty() && text.back() == ' ') {
        uint8_t previous = text.size() >= 2 ? uint8_t(text[text.size() - 2]) : pembrix::LINE_START;
        if (pembrix::blankBeforeKeyword(previous)) text.pop_back();
      }
      i_ += row.keyword.size();
      // The blank it writes after every keyword.
      if (i_ < chars_.size() && chars_[i_].c == ' ') ++i_;
      if (row.token == REM_TOKEN) mode_ = Mode::REM;
      if (row.token == DATA_TOKEN) mode_ = Mode::DATA;
      problem = emit(row.token, column);
      return true;
    }
    return false;
  }

  bool startsHere(std::string_view keyword) const {
    if (chars_.size() - i_ < keyword.size()) return false;
    for (size_t k = 0; k < keyword.size(); ++k) {
      if (chars_[i_ + k].c != keyword[k]) return false;
    }
    return true;
  }

  // The index of the "}" that closes the brace at the current character, or
  // 0 when there is none.
  size_t closingBrace() const {
    for (size_t j = i_ + 1; j < chars_.size(); ++j) {
      if (chars_[j].c == '}') return j;
    }
    return 0;
  }

  std::optional<ListingError> quotedCharacter() {
    const Char& here = chars_[i_];
    std::string form(1, here.c);
    if (here.c == '{') {
      size_t close = closingBrace();
      if (close == 0) return error(here.column, "\"{\" without \"}\" inside quotes");
      form = textOf(chars_, i_, close);
      i_ = close + 1;
    } else {
      ++i_;
    }
    std::optional<uint8_t> code = codeOfName(form);
    if (!code) {
      if (form.size() == 1) {
        return error(here.column, common::format("\"%s\" is not written as itself inside quotes", form.c_str()));
      }
      return error(here.column, common::format("unknown name %s", form.c_str()));
    }
    if (*code == 0) return error(here.column, common::format("%s (code 0) would end the line", form.c_str()));
    return emit(*code, here.column);
  }

  // A character or a number in braces outside quotes, as the lister writes
  // it there; a "{" that starts no such form is the character itself.
  std::optional<ListingError> outsideCharacter(std::optional<uint8_t>& b) {
    const Char& here = chars_[i_];
    if (here.c == '{') {
      if (size_t close = closingBrace(); close != 0) {
        std::string form = textOf(chars_, i_, close);
        b = forms_.byteOf(form);
        if (b) {
          i_ = close + 1;
          return std::nullopt;
        }
        if (isBraceNumber(form)) {
          return error(here.column, common::format("%s is not a number the listing writes outside quotes", form.c_str()));
        }
        if (codeOfName(form)) {
          return error(here.column, common::format("%s is written inside quotes only", form.c_str()));
        }
      }
    }
    ++i_;
    // The pound sign stands for its code outside quotes too, where the
    // lister writes that code as the backslash.
    b = here.c == POUND_CP437 ? codeOfName(std::string(1, here.c)) : forms_.byteOf(std::string(1, here.c));
    if (!b) return error(here.column, common::format("unexpected character \"%c\"", here.c));
    return std::nullopt;
  }

  std::optional<ListingError> emit(uint8_t b, size_t column) {
    text_->push_back(char(b));
    if (4 + text_->size() + 1 > LONGEST_STORED_LINE) {
      return error(column, common::format("the line is longer than %zu bytes once tokenised", LONGEST_STORED_LINE));
    }
    return std::nullopt;
  }

  ListingError error(size_t column, std::string message) const {
    return errorAt(lineNumber_, column, std::move(message));
  }

  const OutsideForms& forms_;
  const std::vector<Char>& chars_;
  size_t lineNumber_;
  std::string* text_ = nullptr;
  size_t i_ = 0;
  bool quoted_ = false;
  Mode mode_ = Mode::NORMAL;
};

}  // namespace

std::variant<TokenizedProgram, ListingError> tokenizeListing(const std::vector<std::string>& lines,
                                                             uint16_t loadAddress) {
  const OutsideForms forms;
  TokenizedProgram program;
  std::string& bytes = program.bytes;
  std::vector<size_t> lineStarts;
  std::optional<unsigned> previousNumber;
  bool heading = false;
  std::vector<Char> chars;
  std::string text;
  for (size_t index = 0; index < lines.size(); ++index) {
    const size_t lineNumber = index + 1;
    if (std::optional<ListingError> problem = decodeLine(lines[index], lineNumber, chars)) return *problem;
    if (chars.empty()) continue;
    if (std::string_view(lines[index]).starts_with(HEADING)) {
      if (heading || previousNumber) {
        return errorAt(lineNumber, 1, "a second program starts here: tokenize makes one program file");
      }
      heading = true;
      continue;
    }
    size_t i = 0;
    unsigned number = 0;
    while (i < chars.size() && chars[i].c >= '0' && chars[i].c <= '9') {
      number = number * 10 + unsigned(chars[i].c - '0');
      if (number > HIGHEST_LINE_NUMBER) {
        return errorAt(lineNumber, 1, common::format("line number above %u", HIGHEST_LINE_NUMBER));
      }
      ++i;
    }
    if (i == 0) return errorAt(lineNumber, 1, "a line number is expected");
    if (previousNumber && number <= *previousNumber) {
      return errorAt(lineNumber, 1, common::format("line number %u does not follow %u", number, *previousNumber));
    }
    previousNumber = number;
    // The blank the lister writes after the line number.
    if (i < chars.size() && chars[i].c == ' ') ++i;
    text.clear();
    LineTokenizer line(forms, chars, lineNumber);
    if (std::optional<ListingError> problem = line.run(i, text)) return *problem;
    lineStarts.push_back(bytes.size());
    bytes.append(2, '\0');  // the link, filled in below
    bytes.push_back(char(number & 0xFF));
    bytes.push_back(char(number >> 8));
    bytes.append(text);
    bytes.push_back('\0');
    // The zero link after the last line must fit below $10000 as well.
    if (loadAddress + bytes.size() + 2 > ADDRESS_SPACE) {
      return errorAt(lineNumber, 1, common::format("the program runs past $FFFF when it is loaded at $%04X",
                                                    unsigned(loadAddress)));
    }
    ++program.lines;
  }
  lineStarts.push_back(bytes.size());
  bytes.append(2, '\0');
  for (size_t n = 0; n + 1 < lineStarts.size(); ++n) {
    uint32_t link = loadAddress + uint32_t(lineStarts[n + 1]);
    bytes[lineStarts[n]] = char(link & 0xFF);
    bytes[lineStarts[n] + 1] = char(link >> 8);
  }
  return program;
}

}  // namespace cbmfile
