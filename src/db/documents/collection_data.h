#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/documents/auth.h"
#include "db/documents/scripts.h"
#include "db/documents/variable.h"
#include "lib/json.h"

namespace qd {

// The collection document: the `data` of a collection row.
struct CollectionData {
  std::string description;
  // A collection without an auth block sends none; an auth block without a type is still
  // "inherit" (Auth's own default), as everywhere else.
  Auth auth = Auth::ofType("none");
  std::vector<Variable> variables;
  Scripts scripts;

  // Lenient read; a wrongly typed key throws AppError::json naming the key.
  static CollectionData fromJson(const Json& value, const std::string& path = {});
  // Stored text that does not read as a collection gives the default collection, without an error.
  static CollectionData fromStored(std::string_view text);
  // Canonical form: description, auth, variables, scripts.
  Json toJson() const;
  std::string toText() const;

  bool operator==(const CollectionData&) const = default;
};

}  // namespace qd
