#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qd {

// Insertion order is kept everywhere: stored Postman text must come back in its own order.
using Json = nlohmann::ordered_json;

// Parses text; a failure is AppError::json with the reader's message and its line and column.
Json parseJson(std::string_view text);

// Compact text; invalid UTF-8 in strings is replaced rather than failing the whole answer.
std::string dumpJson(const Json& value);
// Two-space indented text with the same replacement rule.
std::string dumpJsonPretty(const Json& value);

// "string", "boolean", "array", ... as a reader's type error names them.
const char* jsonTypeName(const Json& value);

// Converts a reader exception raised while reading `input` (may be empty) into AppError::json.
[[noreturn]] void throwJsonError(const nlohmann::json::exception& error, std::string_view input);

}  // namespace qd
