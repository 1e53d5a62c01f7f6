#include "assembler/source/source_reader.h"

#include <array>
#include <cstring>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/symbols/symbol_table.h"
#include "common/byte_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace karvelo {

namespace {

constexpr int DEL = 127;

static_assert(platform::DosTextReader::READ_AHEAD >= SOURCE_LINE_MARGIN);

// The characters that make a line more than a plain copy: comments, quotes,
// NUL and DEL.
constexpr std::array<bool, 256> buildNeedsWork() {
  std::array<bool, 256> table{};
  table[size_t(';')] = table[size_t('"')] = table[0] = table[DEL] = true;
  return table;
}
constexpr std::array<bool, 256> NEEDS_WORK = buildNeedsWork();

// What the first LINE_BITS bytes of a line hold, one bit per byte, up to the
// sixteen-byte chunk with the first special character.
constexpr size_t LINE_BITS = 64;
struct LineBits {
  uint64_t blank = 0;    // blank or tab
  uint64_t special = 0;  // semicolon, double quote, NUL or DEL
};

// The bits of text[0, size), which may be read LINE_BITS bytes far.
LineBits classifyLine(const char* text, size_t size) {
  LineBits bits;
  const size_t chunks = size >= LINE_BITS ? LINE_BITS / 16 : (size + 15) / 16;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), semicolon = _mm_set1_epi8(';'),
                quote = _mm_set1_epi8('"'), del = _mm_set1_epi8(char(DEL)), zero = _mm_setzero_si128();
  for (size_t c = 0; c < chunks && bits.special == 0; ++c) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * c));
    const __m128i isSpecial = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, semicolon), _mm_cmpeq_epi8(x, quote)),
                                           _mm_or_si128(_mm_cmpeq_epi8(x, zero), _mm_cmpeq_epi8(x, del)));
    const unsigned shift = unsigned(16 * c);
    bits.blank |= uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, blank), _mm_cmpeq_epi8(x, tab)))))
                  << shift;
    bits.special |= uint64_t(unsigned(_mm_movemask_epi8(isSpecial))) << shift;
  }
#else
  for (size_t i = 0; i < chunks * 16 && bits.special == 0; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    bits.blank |= uint64_t(c == ' ' || c == '\t') << i;
    bits.special |= uint64_t(NEEDS_WORK[c]) << i;
  }
#endif
  if (size < LINE_BITS) {
    const uint64_t inLine = (uint64_t(1) << size) - 1;
    bits.blank &= inLine;
    bits.special &= inLine;
  }
  return bits;
}

// The fields of text[0, size), size below LINE_BITS, from its blank bits:
// what splitLine finds, without looking at the text again.
[[gnu::always_inline]] inline StatementView splitByBlanks(const char* text, size_t size, uint64_t blankBits) {
  const uint64_t end = uint64_t(1) << size;
  const uint64_t inLine = end - 1;
  const uint64_t nonBlanks = ~blankBits & inLine;
  // The fields are runs of non-blanks, found from where the runs start and
  // where they end (the bit after each) rather than one from the other: the
  // label is the run at the start, if any; the operation the next run; the
  // operand starts at the run after that. (Bit size is set in each, so that
  // every search ends there at the latest.)
  const uint64_t blanks = (blankBits & inLine) | end;
  const uint64_t runStarts = nonBlanks & ~(nonBlanks << 1) & ~uint64_t(1);
  const uint64_t runEnds = blanks & (nonBlanks << 1);
  const size_t labelEnd = size_t(__builtin_ctzll(blanks));
  const size_t operationStart = size_t(__builtin_ctzll(runStarts | end));
  const size_t operandStart = size_t(__builtin_ctzll((runStarts & (runStarts - 1)) | end));
  // (The label's run ends at labelEnd; without a label no run ends at 0.)
  const size_t operationEnd = size_t(__builtin_ctzll((runEnds & ~(uint64_t(1) << labelEnd)) | end));
  // (Without any non-blank the operand starts at the end.)
  size_t operandEnd = size_t(64 - __builtin_clzll(nonBlanks | 1));
  if (operandEnd < operandStart) operandEnd = operandStart;
  StatementView split;
  split.label = std::string_view(text, labelEnd);
  split.operation = std::string_view(text + operationStart, operationEnd - operationStart);
  split.operand = std::string_view(text + operandStart, operandEnd - operandStart);
  return split;
}

#if defined(__SSE2__)
// A line of the source buffer found and classified in one pass.
struct ScannedLine {
  size_t size = 0;     // up to its line feed
  size_t kept = 0;     // up to its comment
  uint64_t blank = 0;  // blank bits of its first LINE_BITS bytes, as far as kept at least
};

// The line feed of a line whose comment starts before from, searched from
// from (a multiple of sixteen) on; false when it does not lie within the
// plain bytes.
bool findCommentEnd(const unsigned char* text, size_t plain, size_t from, ScannedLine& line) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (size_t c = from;; c += 16) {
    if (c >= plain) return false;
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + c));
    const unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(y, lineFeed)));
    if (feeds != 0) {
      line.size = c + size_t(__builtin_ctz(feeds));
      return line.size < plain;
    }
  }
}

// The rest of scanLine for a line with no line feed, semicolon or quote in
// its first LINE_BITS bytes.
bool scanLongLine(const unsigned char* text, size_t plain, ScannedLine& line) {
  const __m128i lineFeed = _mm_set1_epi8('\n'), semicolon = _mm_set1_epi8(';'), quote = _mm_set1_epi8('"');
  for (size_t c = LINE_BITS;; c += 16) {
    if (c >= plain) return false;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + c));
    const unsigned hits = unsigned(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(x, lineFeed), _mm_or_si128(_mm_cmpeq_epi8(x, semicolon), _mm_cmpeq_epi8(x, quote)))));
    if (hits == 0) continue;
    const size_t at = c + size_t(__builtin_ctz(hits));
    if (text[at] == '"') return false;
    line.kept = at;
    if (text[at] == '\n') {
      line.size = at;
      return at < plain;
    }
    // (No line feed comes before the semicolon in its sixteen bytes.)
    return findCommentEnd(text, plain, c, line);
  }
}

// Finds the line at text, of which plain bytes may be taken as they stand and
// READ_AHEAD more may be read, when its line feed lies within the plain bytes
// and it needs no more work than cutting its comment: no quote before the
// comment. False for any other line. (The plain bytes hold no NUL or DEL: the
// reader stops them before those.) The blank bits cover the first LINE_BITS
// bytes only.
[[gnu::always_inline]] inline bool scanLine(const unsigned char* text, size_t plain, ScannedLine& line) {
  if (plain == 0) return false;
  if (text[0] == '\n') {
    line = ScannedLine{};
    return true;
  }
  if (text[0] == ';') {
    line.kept = 0;
    line.blank = 0;
    return findCommentEnd(text, plain, 0, line);
  }
  const __m128i lineFeed = _mm_set1_epi8('\n'), blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'),
                semicolon = _mm_set1_epi8(';'), quote = _mm_set1_epi8('"');
  uint64_t blanks = 0;
  uint64_t specials = 0;
  size_t c = 0;
  for (;; c += 16) {
    if (c >= plain) return false;
    if (c == LINE_BITS) {
      if (!scanLongLine(text, plain, line)) return false;
      line.blank = blanks;
      return true;
    }
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + c));
    uint64_t lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lineFeed)));
    uint64_t bl = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, blank), _mm_cmpeq_epi8(x, tab))));
    uint64_t sp = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, semicolon), _mm_cmpeq_epi8(x, quote))));
    if (lf != 0) {
      const unsigned at = unsigned(__builtin_ctzll(lf));
      const uint64_t before = (uint64_t(1) << at) - 1;
      line.size = c + at;
      bl &= before;
      sp &= before;
    }
    blanks |= bl << c;
    specials |= sp << c;
    if (lf != 0) break;
    if (specials != 0) {
      // The rest only needs its line feed found.
      if (!findCommentEnd(text, plain, c + 16, line)) return false;
      break;
    }
  }
  if (line.size >= plain) return false;
  line.kept = line.size;
  if (specials != 0) {
    line.kept = size_t(__builtin_ctzll(specials));
    // A quote: the general way.
    if (text[line.kept] != ';') return false;
  }
  line.blank = blanks;
  return true;
}

#endif

// A line of the source buffer stays there while it is the current line;
// before the buffer changes, the line moves to lineBuffer.
void keepLine(AssemblerState& s) {
  if (s.lineInSource) ownLine(s).assign(s.sourceLine);
}

int64_t frameCharge(const IncludeFrame& frame) { return int64_t(sizeof(IncludeFrame) + frame.name.size()); }

// Removes comments from line in place. A double quote is kept outside
// comments and inverts the in-quote state everywhere; a semicolon outside
// quotes starts a comment, which a DEL outside quotes ends again.
void stripComments(std::string& line) {
  bool inComment = false;
  bool inQuote = false;
  size_t kept = 0;
  for (char c : line) {
    if (c == '"') {
      if (!inComment) line[kept++] = c;
      inQuote = !inQuote;
    } else if (inComment) {
      if (c == char(DEL) && !inQuote) inComment = false;
    } else if (c == ';' && !inQuote) {
      inComment = true;
    } else {
      line[kept++] = c;
    }
  }
  line.resize(kept);
}

}  // namespace

bool openSource(Assembler& a, const std::string& name) {
  keepLine(a.state);
  std::unique_ptr<platform::InputFile> file = a.io.platform.files.openRead(name);
  if (!file) return false;
  a.state.sourceFile = std::make_unique<platform::DosTextReader>(std::move(file));
  // A NUL ends a line, a DEL ends a comment: lines with them go the general way.
  a.state.sourceFile->setStopBytes(0, DEL);
  // Blank lines, comment lines and lines that start with "*" come to nothing
  // however they go on (in the plain text, which holds no NUL or DEL); in
  // the others a comment starts at the first semicolon, unless a quote comes
  // before it (the general way).
  a.state.sourceFile->markLines(';', '*', ';', '"');
  return true;
}

int64_t sourcePosition(Assembler& a) { return a.state.sourceFile ? a.state.sourceFile->tell() : 0; }

void repositionSource(Assembler& a, int64_t position) {
  keepLine(a.state);
  if (a.state.sourceFile) a.state.sourceFile->seek(position);
}

bool readSourceLine(Assembler& a, StatementView& split, bool skipEmpty) {
  AssemblerState& s = a.state;
  s.lineNumber = uint16_t(s.lineNumber + 1);
  platform::DosTextReader* file = s.sourceFile.get();
#if defined(__SSE2__)
  if (file) {
    for (;;) {
      if (skipEmpty) {
        // Empty lines are passed over from the reader's marks, which mostly
        // hold the next line as well: one that is not empty, does not start
        // with "*" and is cut within LINE_BITS bytes.
        using Marked = platform::DosTextReader::Marked;
        size_t passed = 0;
        platform::DosTextReader::MarkedLine marked;
        const Marked found = file->passToMarkedLine(passed, marked);
        s.lineNumber = uint16_t(s.lineNumber + passed);
        if (found == Marked::LINE) {
          const char* text = reinterpret_cast<const char*>(marked.text);
          s.sourceLine = std::string_view(text, marked.end);
          s.lineInSource = true;
          split = splitByBlanks(text, marked.end, marked.blanks);
          return true;
        }
        if (found == Marked::NONE) s.lineNumber = uint16_t(s.lineNumber + file->passLines());
      }
      size_t plain;
      const unsigned char* unread = file->unreadText(plain);
      ScannedLine scanned;
      if (!scanLine(unread, plain, scanned)) break;
      file->skip(scanned.size + 1);
      const char* text = reinterpret_cast<const char*>(unread);
      size_t kept = scanned.kept;
      if (kept != 0 && text[0] == '*') kept = 0;
      if (kept == 0 && skipEmpty) {
        s.lineNumber = uint16_t(s.lineNumber + 1);
        continue;
      }
      s.sourceLine = std::string_view(text, kept);
      s.lineInSource = true;
      if (kept == 0) {
        split = StatementView{s.sourceLine, s.sourceLine, s.sourceLine};
      } else if (kept < LINE_BITS) {
        split = splitByBlanks(text, kept, scanned.blank);
      } else {
        split = splitLine(s.sourceLine);
      }
      return true;
    }
  }
#endif
  std::string& line = ownLine(s);
  std::string_view view;
  if (file && file->nextLineInBuffer(view)) {
    // Most lines hold no quote, NUL or DEL, and then a comment simply runs
    // from the first semicolon to the end of the line.
    const char* text = view.data();
    const size_t size = view.size();
    // (A line that is all comment needs no bits.)
    const LineBits bits = size != 0 && text[0] == ';' ? LineBits{0, 1} : classifyLine(text, size);
    size_t kept = size;
    bool plain;
    if (bits.special == 0) {
      plain = size <= LINE_BITS ||
              common::findAnyOf4(text + LINE_BITS, size - LINE_BITS, ';', '"', '\0', char(DEL)) == size - LINE_BITS;
    } else {
      kept = size_t(__builtin_ctzll(bits.special));
      plain = text[kept] == ';' && !std::memchr(text + kept, DEL, size - kept);
    }
    if (plain) {
      if (kept != 0 && text[0] == '*') kept = 0;
      line.clear();
      if (kept == 0) {
        // Blank or all comment: nothing to split.
        split = StatementView{std::string_view(line.data(), 0), std::string_view(line.data(), 0),
                              std::string_view(line.data(), 0)};
        return true;
      }
      line.append(text, kept);
      if (kept >= LINE_BITS) return false;
      split = splitByBlanks(line.data(), kept, bits.blank);
      return true;
    }
    line.assign(view);
  } else if (!file || (!file->getLine(line) && line.empty())) {
    // The end of the file. (A last line without a line end was read as any
    // other; the end comes at the next call.)
    line = " EOF";
    return false;
  }
  // Most lines hold none of the characters that need more work.
  size_t special = 0;
  while (special < line.size() && !NEEDS_WORK[static_cast<unsigned char>(line[special])]) ++special;
  if (special < line.size()) {
    // The line is a zero-terminated text: a NUL byte ends it.
    size_t nul = line.find('\0', special);
    if (nul != std::string::npos) line.resize(nul);
    special = line.find_first_of(";\"", special);
  }
  if (special < line.size()) {
    if (line.find(char(DEL), special) == std::string::npos) {
      // Without a DEL a comment runs to the end of the line: the line ends
      // at the first semicolon outside double quotes.
      bool inQuote = false;
      for (; special != std::string::npos; special = line.find_first_of(";\"", special + 1)) {
        if (line[special] == '"') {
          inQuote = !inQuote;
        } else if (!inQuote) {
          line.resize(special);
          break;
        }
      }
    } else {
      stripComments(line);
    }
  }
  if (!line.empty() && line[0] == '*') line.clear();
  return false;
}

void enterInclude(Assembler& a, std::string& /*label*/, std::string& operand) {
  AssemblerState& s = a.state;
  keepLine(s);
  if (s.verbose) say(a, "Opening include file %s\n", operand.c_str());
  int64_t position = sourcePosition(a);
  s.sourceFile.reset();

  Owned<IncludeFrame> frame = makeFrame<IncludeFrame>();
  frame->name = s.sourceName;
  chargeMemory(a, frameCharge(*frame), "INCLUDE stack");
  frame->position = position;
  frame->savedLineNumber = s.lineNumber;
  frame->savedMacroDepth = s.macroDepth;
  frame->savedLocals = std::move(s.localSymbols);
  frame->next = std::move(s.includeStack);
  s.includeStack = std::move(frame);

  s.localSymbols = createSymbols(a, "Local labels for INCLUDE");
  s.sourceName = operand;
  s.macroDepth = 0;
  s.lineNumber = 0;
  if (!openSource(a, s.sourceName)) {
    reportError(a, FILE_NOT_FOUND);
    say(a, "*** %s\n", s.sourceName.c_str());
    leaveSource(a);
  }
}

void leaveSource(Assembler& a) {
  AssemblerState& s = a.state;
  keepLine(s);
  s.sourceFile.reset();
  if (!s.includeStack) {
    s.running = 0;
    return;
  }
  if (s.verbose) say(a, "Closing include file %s\n", s.sourceName.c_str());
  resolveForwardRefs(a, *s.localSymbols);
  destroySymbols(a, s.localSymbols);

  Owned<IncludeFrame> frame = std::move(s.includeStack);
  releaseMemory(a, frameCharge(*frame));
  s.localSymbols = std::move(frame->savedLocals);
  s.sourceName = std::move(frame->name);
  s.lineNumber = frame->savedLineNumber;
  s.macroDepth = frame->savedMacroDepth;
  s.includeStack = std::move(frame->next);

  if (!openSource(a, s.sourceName) || !s.sourceFile->seek(frame->position)) {
    say(a, "*** Cannot reopen file %s ***\n", s.sourceName.c_str());
    fatalStop(a);
  }
}

void closeSource(Assembler& a) {
  keepLine(a.state);
  a.state.sourceFile.reset();
}

void closeAllSources(Assembler& a) {
  AssemblerState& s = a.state;
  keepLine(s);
  s.sourceFile.reset();
  while (s.includeStack) {
    Owned<IncludeFrame> frame = std::move(s.includeStack);
    releaseMemory(a, frameCharge(*frame));
    destroySymbols(a, frame->savedLocals);
    s.includeStack = std::move(frame->next);
  }
}

void fixIncludeLocals(Assembler& a) {
  AssemblerState& s = a.state;
  for (IncludeFrame* frame = s.includeStack.get(); frame; frame = frame->next.get()) {
    if (!frame->savedLocals) continue;
    std::swap(frame->savedLocals, s.localSymbols);
    resolveForwardRefs(a, *s.localSymbols);
    std::swap(frame->savedLocals, s.localSymbols);
  }
}

}  // namespace karvelo
