#include "lib/json.h"

#include "lib/app_error.h"
#include "lib/json_depth.h"
#include "lib/json_reader.h"
#include "lib/json_writer.h"
#include "lib/lenient_json.h"

namespace qd {

namespace {

// nlohmann prefixes its messages with "[json.exception.x.y] " and, for parse errors, its own
// position; the position is rebuilt here as line and column so every reader error reads alike.
std::string readerMessage(const nlohmann::json::exception& error) {
  std::string text = error.what();
  if (auto close = text.find("] ");
      text.rfind("[json.exception.", 0) == 0 && close != std::string::npos) {
    text.erase(0, close + 2);
  }
  if (text.rfind("parse error", 0) == 0) {
    if (auto colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
  }
  return text;
}

}  // namespace

[[noreturn]] void throwJsonError(const nlohmann::json::exception& error, std::string_view input) {
  const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error);
  if (parse == nullptr || parse->byte == 0) throw AppError::json(readerMessage(error));
  std::size_t end = std::min<std::size_t>(parse->byte, input.size());
  std::size_t line = 1, column = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (input[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  if (column == 0 && end > 0 && input[end - 1] != '\n') column = 1;
  if (column == 0) column = 1;
  throw AppError::json(readerMessage(error), line, column);
}

namespace {

[[noreturn]] void throwTooDeep(std::string_view text, std::size_t offset) {
  TextPosition at = positionOf(text, offset);
  throw AppError::json("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", at.line,
                       at.column);
}

}  // namespace

Json parseJson(std::string_view text) {
  if (auto quick = readJsonQuickly(text)) return std::move(*quick);
  // The quick reader gives up on deep nesting too; nlohmann's reader would build the value, and
  // the first copy of it could then overflow the stack.
  if (auto deep = firstTooDeep(text)) throwTooDeep(text, *deep);
  // Errors and rare forms: nlohmann's reader, whose messages and positions are the ones shown.
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& error) {
    throwJsonError(error, text);
  }
}

std::optional<Json> parseJsonOrNothing(std::string_view text) noexcept {
  try {
    return parseJson(text);
  } catch (...) {
    return std::nullopt;
  }
}

std::string dumpJson(const Json& value) {
  std::string out;
  writeJson(out, value);
  return out;
}

std::string dumpJsonPretty(const Json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* jsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::number_float:
      return "number";
    case Json::value_t::binary:
      return "binary";
    case Json::value_t::discarded:
      return "discarded";
  }
  return "value";
}

}  // namespace qd
