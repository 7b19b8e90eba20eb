/*
 * Helpers that turn stored Postman text into the JSON object the export writes over, and that read
 * or set members of such objects without failing on unexpected shapes.
 */
#include "export/raw_object.h"

#include "lib/app_error.h"

namespace qd {

Json rawObject(const std::optional<std::string>& postmanRaw) {
  if (!postmanRaw) return Json::object();
  try {
    Json parsed = parseJson(*postmanRaw);
    // Parsed text that is an array or a scalar falls through to the empty object, just as text
    // that fails to parse does.
    if (parsed.is_object()) return parsed;
  } catch (const AppError&) {
    // Broken stored text is not the user's problem at export time: the documents still hold
    // everything they can edit.
  }
  return Json::object();
}

const Json* objectMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return nullptr;
  return &*it;
}

const Json* arrayMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return nullptr;
  return &*it;
}

void setDescription(Json& object, const std::string& text) {
  if (text.empty()) {
    object.erase("description");
    return;
  }
  auto it = object.find("description");
  if (it != object.end() && it->is_object()) {
    (*it)["content"] = text;
  } else {
    object["description"] = text;
  }
}

}  // namespace qd
