#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"

namespace qd {

// A variable row of a collection, an environment or the globals.
struct Variable {
  std::string key;
  std::string value;  // may itself hold {{name}} references
  bool enabled = true;
  bool secret = false;  // only the page looks at it (it masks the value)
  std::string description;

  // Lenient read; a wrongly typed key throws AppError::json naming path.
  static Variable fromJson(const Json& value, const std::string& path = {});
  // Canonical form: key, value, enabled, secret, then description only when it is not empty.
  Json toJson() const;

  bool operator==(const Variable&) const = default;
};

// An environment's `variables`: a JSON array of rows. Throws AppError::json on a wrong type.
std::vector<Variable> variablesFromJson(const Json& value, const std::string& path = {});
Json variablesToJson(const std::vector<Variable>& rows);
// Stored text that does not read as an array of rows gives an empty list, without an error.
std::vector<Variable> variablesFromStored(std::string_view text);
// Compact canonical text, as stored in the `variables` column.
std::string variablesToText(const std::vector<Variable>& rows);

}  // namespace qd
