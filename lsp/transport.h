#pragma once
// JSON-RPC messages framed as the protocol frames them: header lines
// ("Content-Length: 123"), an empty line, then that many bytes of JSON.

#include <cstddef>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace lsp {

using nlohmann::json;

// Reads framed messages from a stream. Nothing a client sends can make it
// fail: a header block without a usable Content-Length, a body too large to
// take and a body that is not JSON are each reported as malformed and
// skipped, and reading goes on with the next header block.
class MessageReader {
 public:
  // Bodies longer than maxBody bytes are skipped unread.
  explicit MessageReader(std::istream& in, size_t maxBody = size_t(64) << 20) : in_(in), maxBody_(maxBody) {}

  struct Result {
    enum class Kind { MESSAGE, MALFORMED, END } kind = Kind::END;
    json message;        // MESSAGE: the parsed body
    std::string reason;  // MALFORMED: what was wrong
  };

  // The next message; END once the input has ended (a message cut short by
  // the end of the input ends it too).
  [[nodiscard]] Result next();

 private:
  // Reads one header line without its line end; false at the end of input.
  // A line longer than the limit is read to its end and marked too long.
  bool readHeaderLine(std::string& line, bool& tooLong);

  std::istream& in_;
  size_t maxBody_;
};

// Writes framed messages to a stream, one at a time whatever thread sends
// them, each flushed at once.
class MessageWriter {
 public:
  explicit MessageWriter(std::ostream& out) : out_(out) {}
  void send(const json& message);

 private:
  std::ostream& out_;
  std::mutex mutex_;
};

// The message's JSON text; strings that are not valid UTF-8 have their bad
// bytes replaced rather than making the conversion fail.
[[nodiscard]] std::string serialise(const json& message);

}  // namespace lsp
