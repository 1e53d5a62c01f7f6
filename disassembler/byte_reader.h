#pragma once
// Buffered sequential reading of a binary input file, with a look-ahead of a
// few bytes so that the decoder can see whether an instruction is complete
// before it takes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace delovan {

class ByteReader {
 public:
  // Reads from file, which must not be null.
  explicit ByteReader(std::unique_ptr<platform::InputFile> file);

  // The byte ahead bytes after the read position (0 = the next byte), or -1
  // when the file ends before it. ahead must be below LOOK_AHEAD.
  [[nodiscard]] int peek(size_t ahead);
  // Moves the read position forward by count bytes that peek has shown.
  void skip(size_t count);
  // Goes back to the first byte of the file and clears the end-of-file state;
  // false when the file cannot be repositioned.
  [[nodiscard]] bool rewind();

  static constexpr size_t LOOK_AHEAD = 4;

 private:
  // Keeps the unread bytes and appends what the file delivers next.
  void fill();

  std::unique_ptr<platform::InputFile> file_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;  // next unread byte in buffer_
  size_t end_ = 0;  // end of the valid bytes in buffer_
  bool atEnd_ = false;
};

}  // namespace delovan
