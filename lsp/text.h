#pragma once
// Positions in a document's text. The text is kept as code page 437 bytes,
// one byte for each UTF-16 unit of the editor's text, so that a protocol
// position's character is a byte column. Lines end at LF, CR LF or a lone CR,
// as the protocol counts them.

#include <cstddef>
#include <string_view>
#include <vector>

namespace lsp {

// A zero-based line and column.
struct Position {
  int line = 0;
  int character = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

// Where each line of a text starts.
class LineIndex {
 public:
  LineIndex() : starts_{0} {}
  explicit LineIndex(std::string_view text);
  // The number of lines (at least one: an empty text has one empty line).
  [[nodiscard]] int lineCount() const { return int(starts_.size()); }
  // The offset of a position; a line past the end gives the text's end, a
  // column past the line's end the line's end.
  [[nodiscard]] size_t offset(Position p) const;
  // The position of an offset (clamped to the text).
  [[nodiscard]] Position position(size_t offset) const;
  // The text of a line, without its line end.
  [[nodiscard]] std::string_view line(int n) const;
  // The length of a line, without its line end.
  [[nodiscard]] int lineLength(int n) const { return int(line(n).size()); }
  // True when the text has a lone CR, which the protocol takes as a line end
  // and the assembler drops.
  [[nodiscard]] bool hasLoneCr() const { return loneCr_; }

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
  bool loneCr_ = false;
};

// The protocol's line of the assembler's line n (zero-based): the same
// number, unless the text has lone CRs, which end a line for the protocol
// but not for the assembler.
[[nodiscard]] int protocolLine(std::string_view text, const LineIndex& index, int assemblerLine);

}  // namespace lsp
