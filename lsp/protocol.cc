#include "lsp/protocol.h"

#include <algorithm>
#include <limits>

namespace lsp {

namespace {

int intMember(const json& object, const char* key) {
  const json& v = member(object, key);
  if (v.is_number_unsigned()) return int(std::min<uint64_t>(v.get<uint64_t>(), uint64_t(std::numeric_limits<int>::max())));
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    return int(std::clamp<int64_t>(n, 0, std::numeric_limits<int>::max()));
  }
  throw RequestError(INVALID_PARAMS, std::string(key) + " must be a number");
}

}  // namespace

json toJson(Position p) { return json{{"line", p.line}, {"character", p.character}}; }

json toJson(const Range& r) { return json{{"start", toJson(r.start)}, {"end", toJson(r.end)}}; }

Position positionFrom(const json& value) {
  if (!value.is_object()) throw RequestError(INVALID_PARAMS, "a position must be an object");
  return Position{intMember(value, "line"), intMember(value, "character")};
}

Range rangeFrom(const json& value) {
  if (!value.is_object()) throw RequestError(INVALID_PARAMS, "a range must be an object");
  return Range{positionFrom(member(value, "start")), positionFrom(member(value, "end"))};
}

const json& member(const json& object, const char* key) {
  if (!object.is_object()) throw RequestError(INVALID_PARAMS, std::string("no ") + key + ": not an object");
  auto it = object.find(key);
  if (it == object.end()) throw RequestError(INVALID_PARAMS, std::string("missing ") + key);
  return *it;
}

std::string stringMember(const json& object, const char* key) {
  const json& v = member(object, key);
  if (!v.is_string()) throw RequestError(INVALID_PARAMS, std::string(key) + " must be a string");
  return v.get<std::string>();
}

std::string documentUri(const json& params) { return stringMember(member(params, "textDocument"), "uri"); }

json response(const json& id, json result) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json errorResponse(const json& id, int code, const std::string& message) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json notification(const std::string& method, json params) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

}  // namespace lsp
