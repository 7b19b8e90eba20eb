/*
 * Reads typed members from a JSON object. A missing key returns a fallback, and a wrongly typed
 * one throws AppError::json with a message naming the value and its dotted path. Nested readers
 * built with pathOf report full paths such as auth.type. The constructor rejects non-objects, so
 * every accessor can assume an object.
 */
#include "db/documents/field_reader.h"

#include <limits>

#include "lib/app_error.h"

namespace qd {

namespace {

// Scalars are quoted in the message so a user can find the offending value; containers are not.
std::string describe(const Json& value) {
  std::string type = jsonTypeName(value);
  if (value.is_string()) {
    auto text = value.get_ref<const std::string&>();
    // Strings longer than 40 bytes are cut to their first 40 bytes and marked with an ellipsis.
    if (text.size() > 40) text = text.substr(0, 40) + "…";
    return type + " " + dumpJson(Json(text));
  }
  if (value.is_number() || value.is_boolean()) return type + " " + dumpJson(value);
  return type;
}

}  // namespace

[[noreturn]] void throwWrongType(const Json& found, const char* expected, const std::string& path) {
  std::string message = "invalid type: " + describe(found) + ", expected " + expected;
  // An empty path, as at the top level, leaves the location out of the message.
  if (!path.empty()) message += " at `" + path + "`";
  throw AppError::json(message);
}

FieldReader::FieldReader(const Json& value, std::string path)
    : object_(value), path_(std::move(path)) {
  if (!value.is_object()) throwWrongType(value, "an object", path_);
}

const Json* FieldReader::find(const char* key) const {
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

std::string FieldReader::pathOf(const char* key) const {
  // For path auth and key type this gives auth.type; at the top level it is just the key.
  return path_.empty() ? std::string(key) : path_ + "." + key;
}

void FieldReader::expectArray(const Json& value, const std::string& path) {
  if (!value.is_array()) throwWrongType(value, "an array", path);
}

std::string FieldReader::string(const char* key, std::string fallback) const {
  const Json* member = find(key);
  // A missing key gives the fallback, but a null present under the key is a wrong type and throws.
  if (member == nullptr) return fallback;
  if (!member->is_string()) throwWrongType(*member, "a string", pathOf(key));
  return member->get<std::string>();
}

bool FieldReader::boolean(const char* key, bool fallback) const {
  const Json* member = find(key);
  if (member == nullptr) return fallback;
  if (!member->is_boolean()) throwWrongType(*member, "a boolean", pathOf(key));
  return member->get<bool>();
}

std::optional<bool> FieldReader::optionalBoolean(const char* key) const {
  const Json* member = find(key);
  // Null counts as absent here, unlike in string and boolean.
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (!member->is_boolean()) throwWrongType(*member, "a boolean or null", pathOf(key));
  return member->get<bool>();
}

std::optional<std::string> FieldReader::optionalString(const char* key) const {
  const Json* member = find(key);
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (!member->is_string()) throwWrongType(*member, "a string or null", pathOf(key));
  return member->get<std::string>();
}

std::uint32_t FieldReader::unsigned32(const char* key, std::uint32_t fallback) const {
  const Json* member = find(key);
  if (member == nullptr) return fallback;
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  // Unsigned values up to 4294967295 pass; larger ones fall through to the error.
  if (member->is_number_unsigned() && member->get<std::uint64_t>() <= kMax) {
    return static_cast<std::uint32_t>(member->get<std::uint64_t>());
  }
  // Documents built in code carry small non-negative numbers as signed integers.
  if (member->is_number_integer() && !member->is_number_unsigned()) {
    auto n = member->get<std::int64_t>();
    // Negative values and values above the 32-bit range fall through to throwWrongType.
    if (n >= 0 && static_cast<std::uint64_t>(n) <= kMax) return static_cast<std::uint32_t>(n);
  }
  // Reached for floats, strings, booleans and out-of-range numbers; it throws, so the function
  // never returns from here.
  throwWrongType(*member, "an unsigned 32-bit integer", pathOf(key));
}

std::vector<std::string> FieldReader::strings(const char* key) const {
  // Each element is checked on its own with the path that list gives it, so a bad element is
  // reported by its own location.
  return list<std::string>(key, [](const Json& element, const std::string& path) {
    if (!element.is_string()) throwWrongType(element, "a string", path);
    return element.get<std::string>();
  });
}

}  // namespace qd
