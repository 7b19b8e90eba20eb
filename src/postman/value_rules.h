#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/json.h"

namespace qd::postman {

// Postman files are hand-edited and produced by many tools, so every value is read through these
// rules rather than by its JSON type: nothing of the wrong type is ever rejected.

// The member key of v, or nullptr when v is not an object or has no such member.
const Json* member(const Json& v, std::string_view key);
const Json* member(const Json* v, std::string_view key);

// Missing or null: empty; booleans "true"/"false"; numbers their JSON text; strings themselves;
// arrays and objects their compact JSON.
std::string textOf(const Json* v);
// The text trimmed of Unicode white space; nullopt when that leaves nothing.
std::optional<std::string> trimmedName(const Json* v);
// A string, or the "content" string of an object; empty otherwise.
std::string descriptionText(const Json* v);
// The string value, or nullptr.
const std::string* stringOf(const Json* v);

// Compact JSON of an object without one of its members, keys in their order. Avoids copying a
// folder's whole subtree just to leave its children out.
std::string dumpObjectWithout(const Json& object, std::string_view skippedKey);

}  // namespace qd::postman
