/*
 * Implements the lenient reading rules the other Postman mapping files use for every field:
 * lookups give nullptr instead of throwing, and a value of any JSON type can be turned into text.
 */
#include "postman/value_rules.h"

#include "postman/text_rules.h"

namespace qd::postman {

const Json* member(const Json& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  // The pointer refers into v, so it is valid only while v lives unchanged.
  return it == v.end() ? nullptr : &*it;
}

const Json* member(const Json* v, std::string_view key) {
  return v == nullptr ? nullptr : member(*v, key);
}

std::string textOf(const Json* v) {
  if (v == nullptr || v->is_null()) return {};
  if (v->is_string()) return v->get_ref<const std::string&>();
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return dumpJson(*v);
}

std::optional<std::string> trimmedName(const Json* v) {
  std::string text = textOf(v);
  std::string_view trimmed = trimUnicode(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::string descriptionText(const Json* v) {
  if (v == nullptr) return {};
  if (v->is_string()) return v->get_ref<const std::string&>();
  // An object without a string "content", or a number or array, gives empty text.
  if (const auto* content = stringOf(member(*v, "content"))) return *content;
  return {};
}

const std::string* stringOf(const Json* v) {
  return v != nullptr && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

std::string dumpObjectWithout(const Json& object, std::string_view skippedKey) {
  std::string out = "{";
  bool first = true;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key() == skippedKey) continue;
    if (!first) out += ',';
    first = false;
    // The key is written through dumpJson so its quoting and escapes match the library's own
    // output.
    out += dumpJson(Json(it.key()));
    out += ':';
    out += dumpJson(it.value());
  }
  out += '}';
  return out;
}

}  // namespace qd::postman
