#pragma once

#include <string>
#include <string_view>

#include "lib/json.h"

namespace qd {

// Reading documents of other tools without trusting their shape: a missing member, a member of an
// array or scalar, or a value of another type all read as absent.

inline const Json* field(const Json* value, std::string_view key) {
  if (value == nullptr || !value->is_object()) return nullptr;
  auto it = value->find(key);
  return it == value->end() ? nullptr : &*it;
}
inline const Json* field(const Json& value, std::string_view key) {
  return field(&value, key);
}

inline const std::string* stringField(const Json* value, std::string_view key) {
  const Json* found = field(value, key);
  return found != nullptr && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}
inline const std::string* stringField(const Json& value, std::string_view key) {
  return stringField(&value, key);
}

inline const Json* objectField(const Json* value, std::string_view key) {
  const Json* found = field(value, key);
  return found != nullptr && found->is_object() ? found : nullptr;
}
inline const Json* arrayField(const Json* value, std::string_view key) {
  const Json* found = field(value, key);
  return found != nullptr && found->is_array() ? found : nullptr;
}

inline bool trueField(const Json* value, std::string_view key) {
  const Json* found = field(value, key);
  return found != nullptr && found->is_boolean() && found->get<bool>();
}

// An empty object with room for `members` members, for documents built here. An object that
// grows copies the members it already has, whole subtrees included (their keys are const, so
// they cannot be moved).
inline Json objectWithRoom(std::size_t members) {
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(members);
  return out;
}

// A string as it is, null as empty, anything else as its compact JSON.
inline std::string scalarText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return dumpJson(value);
}

}  // namespace qd
