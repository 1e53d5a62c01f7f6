#include "cbmfile/prg.h"

#include "cbmfile/addresses.h"
#include "cbmfile/basic_tokens.h"

namespace cbmfile {

namespace {

uint16_t wordAt(std::string_view bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// The argument of a SYS statement from text (the bytes after the token) as
// the interpreter reads a number: blanks are passed over, also between the
// digits. A number in parentheses is taken too. Nothing when anything else
// follows the number before the statement ends.
std::optional<uint32_t> sysArgument(std::string_view text) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skipBlanks();
  bool parenthesis = i < text.size() && text[i] == '(';
  if (parenthesis) ++i;
  uint32_t value = 0;
  bool digits = false;
  for (;;) {
    skipBlanks();
    if (i == text.size() || text[i] < '0' || text[i] > '9') break;
    value = value * 10 + uint32_t(text[i++] - '0');
    digits = true;
    if (value >= ADDRESS_SPACE) return std::nullopt;
  }
  if (!digits) return std::nullopt;
  if (parenthesis) {
    if (i == text.size() || text[i] != ')') return std::nullopt;
    ++i;
    skipBlanks();
  }
  if (i < text.size() && text[i] != ':') return std::nullopt;
  return value;
}

}  // namespace

std::optional<Prg> splitPrg(std::string_view file) {
  if (file.size() < 2) return std::nullopt;
  return Prg{wordAt(file, 0), file.substr(2)};
}

std::string makePrg(uint16_t loadAddress, std::string_view body) {
  std::string file;
  file.reserve(body.size() + 2);
  file.push_back(char(loadAddress & 0xFF));
  file.push_back(char(loadAddress >> 8));
  file.append(body);
  return file;
}

std::optional<BasicProgram> findBasicProgram(std::string_view body, uint16_t loadAddress) {
  BasicProgram program;
  size_t at = 0;
  for (;;) {
    if (at + 2 > body.size()) return std::nullopt;
    uint16_t link = wordAt(body, at);
    if (link == 0) {
      program.end = at + 2;
      return program;
    }
    if (at + 4 > body.size()) return std::nullopt;
    size_t textStart = at + 4;
    size_t zero = body.find('\0', textStart);
    if (zero == std::string_view::npos) return std::nullopt;
    size_t next = zero + 1;
    if (uint32_t(link) != loadAddress + next) return std::nullopt;
    program.lines.push_back(BasicLine{loadAddress + uint32_t(at), wordAt(body, at + 2),
                                      body.substr(textStart, zero - textStart)});
    at = next;
  }
}

std::optional<SysCall> findSysCall(const BasicProgram& program) {
  for (const BasicLine& line : program.lines) {
    bool quoted = false;
    for (size_t i = 0; i < line.text.size(); ++i) {
      uint8_t b = uint8_t(line.text[i]);
      if (b == QUOTE) quoted = !quoted;
      if (quoted) continue;
      if (b == REM_TOKEN) break;
      if (b == SYS_TOKEN) {
        std::string_view rest = line.text.substr(i + 1);
        return SysCall{line.number, sysArgument(rest)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace cbmfile
