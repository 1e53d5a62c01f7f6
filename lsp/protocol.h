#pragma once
// The protocol's error codes and the conversions between its JSON and the
// server's own types.

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/text.h"

namespace lsp {

using nlohmann::json;

// JSON-RPC and protocol error codes.
enum ErrorCode : int {
  PARSE_ERROR = -32700,
  INVALID_REQUEST = -32600,
  METHOD_NOT_FOUND = -32601,
  INVALID_PARAMS = -32602,
  INTERNAL_ERROR = -32603,
  SERVER_NOT_INITIALIZED = -32002,
  REQUEST_FAILED = -32803,
  REQUEST_CANCELLED = -32800,
};

// Thrown by a request's handler to answer with an error.
struct RequestError : std::runtime_error {
  RequestError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  int code;
};

// Diagnostic severities.
enum Severity : int { SEVERITY_ERROR = 1, SEVERITY_WARNING = 2, SEVERITY_INFORMATION = 3, SEVERITY_HINT = 4 };

[[nodiscard]] json toJson(Position p);
[[nodiscard]] json toJson(const Range& r);
// A position from JSON; throws RequestError (invalid params) when it is not one.
[[nodiscard]] Position positionFrom(const json& value);
[[nodiscard]] Range rangeFrom(const json& value);

// The member key of object, or throws RequestError (invalid params).
[[nodiscard]] const json& member(const json& object, const char* key);
// A string member, or throws.
[[nodiscard]] std::string stringMember(const json& object, const char* key);
// params.textDocument.uri, or throws.
[[nodiscard]] std::string documentUri(const json& params);

// A response and an error response.
[[nodiscard]] json response(const json& id, json result);
[[nodiscard]] json errorResponse(const json& id, int code, const std::string& message);
// A notification.
[[nodiscard]] json notification(const std::string& method, json params);

}  // namespace lsp
