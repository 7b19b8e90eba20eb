#pragma once

#include <optional>
#include <string>

#include "lib/json.h"

namespace qd {

// Arguments the Router has already type-checked, read without repeating the checks.

inline std::string stringArg(const Json& args, const char* key) {
  return args.at(key).get<std::string>();
}

// A missing or null optional string is nothing.
inline std::optional<std::string> optionalStringArg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  return it->get<std::string>();
}

// A missing or null optional argument is nullptr.
inline const Json* optionalArg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace qd
