#include "basiclist/program_decoder.h"

#include <array>
#include <memory>
#include <sstream>

#include "basiclist/char_name_table.h"
#include "basiclist/keyword_table.h"
#include "common/format.h"

namespace pembrix {

namespace {

constexpr uint8_t QUOTE = 34;
constexpr uint8_t PI_TOKEN = 255;
constexpr char PI_CP437 = '\xE3';

// Bytes of a file, read through a buffer; -1 once the file has ended (a read
// error counts as the end).
class ByteReader {
 public:
  explicit ByteReader(platform::InputFile& file) : file_(file) {}

  int next() {
    if (pos_ == len_) {
      if (ended_) return -1;
      len_ = file_.read(buffer_.data(), buffer_.size());
      pos_ = 0;
      if (len_ == 0) {
        ended_ = true;
        return -1;
      }
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
  }

  // A 16-bit word, low byte first; -1 when the file ends inside it.
  int32_t nextWord() {
    int lo = next();
    if (lo < 0) return -1;
    int hi = next();
    if (hi < 0) return -1;
    return lo | (hi << 8);
  }

 private:
  platform::InputFile& file_;
  std::array<char, 16384> buffer_{};
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;
};

}  // namespace

void LineDecoder::put(uint8_t b) {
  // The quote flips the mode before it is written, so the opening quote
  // comes from the name table and the closing one is an ordinary character.
  if (b == QUOTE) quoteMode = !quoteMode;
  if (quoteMode) {
    out_ << charNameTable[b].text;
  } else if (b >= 32 && b <= 127) {
    out_.put(char(b));
  } else if (b >= FIRST_KEYWORD_TOKEN && b <= LAST_KEYWORD_TOKEN) {
    if (blankBeforeKeyword(previousByte)) out_.put(' ');
    out_ << keywordOf(b);
    out_.put(' ');
  } else if (b == PI_TOKEN) {
    out_.put(PI_CP437);
  } else {
    common::print(out_, "{%d}", int(b));
  }
  previousByte = b;
}

std::string decodeLineText(std::string_view bytes) {
  std::ostringstream out;
  LineDecoder decoder(out);
  for (char c : bytes) {
    if (c == 0) break;
    decoder.put(static_cast<uint8_t>(c));
  }
  return out.str();
}

// A file that ends inside a line's link or line number gets the same report
// as one that ends inside the line's text, with nothing made up for the
// missing number: the block follows directly on the previous line (or the
// heading), just as it follows the text of a line cut short.
bool listProgram(platform::InputFile& file, std::ostream& out) {
  ByteReader reader(file);
  for (;;) {
    int32_t link = reader.nextWord();
    if (link == 0) return true;
    // Any other link value only says that a line follows.
    int32_t lineNumber = link < 0 ? -1 : reader.nextWord();
    if (lineNumber < 0) {
      out << PREMATURE_END_TEXT;
      return false;
    }
    common::print(out, "%u ", unsigned(lineNumber));
    LineDecoder decoder(out);
    for (;;) {
      int b = reader.next();
      if (b < 0) {
        out << PREMATURE_END_TEXT;
        return false;
      }
      if (b == 0) break;
      decoder.put(uint8_t(b));
    }
    out.put('\n');
  }
}

bool listProgramFile(platform::FileSystem& files, const std::string& path, std::ostream& out) {
  std::unique_ptr<platform::InputFile> file = files.openRead(path);
  if (!file) {
    common::print(out, "*** Cannot read file %s ***\n", path.c_str());
    return false;
  }
  return listProgram(*file, out);
}

}  // namespace pembrix
