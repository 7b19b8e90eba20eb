#pragma once

#include <string>

#include "lib/json.h"

namespace qd {

// A row of query parameters, path variables, headers or an URL-encoded body.
struct KeyValue {
  std::string key;
  std::string value;  // may hold {{name}} references
  bool enabled = true;
  std::string description;

  // Lenient read (missing keys take the defaults above); a wrongly typed key throws AppError::json
  // naming path.
  static KeyValue fromJson(const Json& value, const std::string& path = {});
  // Canonical form: key, value, enabled, then description only when it is not empty.
  Json toJson() const;
  // Appends the compact text of toJson() without building it (the import writes thousands).
  void writeText(std::string& out) const;

  bool operator==(const KeyValue&) const = default;
};

}  // namespace qd
