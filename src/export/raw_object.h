#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/json.h"

namespace qd {

// The Postman text an import stored with a row, as the object the export lays the workspace over.
// Missing, unreadable or non-object text gives an empty object: the row is then written from its
// document alone.
Json rawObject(const std::optional<std::string>& postmanRaw);

// The member `key` of object when it is an object or an array, else nullptr.
const Json* objectMember(const Json& object, std::string_view key);
const Json* arrayMember(const Json& object, std::string_view key);

// Postman keeps a description either as text or as {"content", "type"}; an object form keeps its
// other keys and takes the new text as content. Empty text removes the description.
void setDescription(Json& object, const std::string& text);

}  // namespace qd
