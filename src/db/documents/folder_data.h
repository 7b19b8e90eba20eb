#pragma once

#include <string>
#include <string_view>

#include "db/documents/auth.h"
#include "db/documents/scripts.h"
#include "lib/json.h"

namespace qd {

// The folder document: the `data` of a folder row.
struct FolderData {
  std::string description;
  Auth auth;  // "inherit"
  Scripts scripts;

  // Lenient read; a wrongly typed key throws AppError::json naming the key.
  static FolderData fromJson(const Json& value, const std::string& path = {});
  // Stored text that does not read as a folder gives the default folder, without an error.
  static FolderData fromStored(std::string_view text);
  // Canonical form: description, auth, scripts.
  Json toJson() const;
  std::string toText() const;
  // Appends the same text as toText().
  void writeText(std::string& out) const;

  bool operator==(const FolderData&) const = default;
};

}  // namespace qd
