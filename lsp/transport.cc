#include "lsp/transport.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/ascii_case.h"

namespace lsp {

namespace {

constexpr size_t HEADER_LINE_LIMIT = 4096;
constexpr std::string_view CONTENT_LENGTH = "Content-Length";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool MessageReader::readHeaderLine(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buffer = in_.rdbuf();
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) return !line.empty();
    if (c == '\n') break;
    if (line.size() < HEADER_LINE_LIMIT) {
      line.push_back(char(c));
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

MessageReader::Result MessageReader::next() {
  Result result;
  // The header block.
  std::string line;
  bool tooLong = false;
  bool any = false;
  bool bad = false;
  bool haveLength = false;
  size_t length = 0;
  for (;;) {
    if (!readHeaderLine(line, tooLong)) return result;  // the input has ended
    if (line.empty() && !tooLong) {
      if (any) break;
      continue;  // blank lines between messages are passed over
    }
    any = true;
    const size_t colon = line.find(':');
    if (tooLong || colon == std::string::npos) {
      bad = true;
      continue;
    }
    if (!common::equalsIgnoreCase(trim(std::string_view(line).substr(0, colon)), CONTENT_LENGTH)) continue;
    const std::string_view value = trim(std::string_view(line).substr(colon + 1));
    size_t n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || value.empty() || (haveLength && n != length)) {
      bad = true;
      continue;
    }
    haveLength = true;
    length = n;
  }
  if (!haveLength) {
    result.kind = Result::Kind::MALFORMED;
    result.reason = "header without a valid Content-Length";
    return result;
  }
  std::streambuf* buffer = in_.rdbuf();
  if (bad || length > maxBody_) {
    // The body is passed over in pieces, never held whole.
    std::array<char, 65536> scratch;
    size_t left = length;
    while (left > 0) {
      const std::streamsize got = buffer->sgetn(scratch.data(), std::streamsize(std::min(left, scratch.size())));
      if (got <= 0) return Result{};
      left -= size_t(got);
    }
    result.kind = Result::Kind::MALFORMED;
    result.reason = bad ? "malformed header" : "message of " + std::to_string(length) + " bytes is too large";
    return result;
  }
  std::string body(length, '\0');
  size_t have = 0;
  while (have < length) {
    const std::streamsize got = buffer->sgetn(body.data() + have, std::streamsize(length - have));
    if (got <= 0) return Result{};
    have += size_t(got);
  }
  result.message = json::parse(body, nullptr, false);
  if (result.message.is_discarded()) {
    result.message = json();
    result.kind = Result::Kind::MALFORMED;
    result.reason = "message body is not valid JSON";
    return result;
  }
  result.kind = Result::Kind::MESSAGE;
  return result;
}

std::string serialise(const json& message) { return message.dump(-1, ' ', false, json::error_handler_t::replace); }

void MessageWriter::send(const json& message) {
  const std::string body = serialise(message);
  std::lock_guard<std::mutex> lock(mutex_);
  out_ << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out_.flush();
}

}  // namespace lsp
