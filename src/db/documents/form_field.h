#pragma once

#include <string>
#include <vector>

#include "lib/json.h"

namespace qd {

// A row of a multipart (form-data) body.
struct FormField {
  std::string key;
  std::string value;               // the text of a "text" row
  std::string kind = "text";       // "text" or "file"
  std::vector<std::string> files;  // paths of a "file" row; one part is sent per path
  bool enabled = true;
  std::string contentType;
  std::string description;

  // Lenient read; a wrongly typed key throws AppError::json naming path.
  static FormField fromJson(const Json& value, const std::string& path = {});
  // Canonical form: key, value, kind, files, enabled, then contentType and description only when
  // they are not empty.
  Json toJson() const;
  // Appends the compact text of toJson() without building it (the import writes thousands).
  void writeText(std::string& out) const;

  bool operator==(const FormField&) const = default;
};

}  // namespace qd
