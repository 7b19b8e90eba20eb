#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/documents/form_field.h"
#include "db/documents/key_value.h"
#include "lib/json.h"

namespace qd {

// A request body. Every mode's content stays in the document whatever `mode` is, so switching
// modes in the editor loses nothing.
struct Body {
  // "none", "raw", "urlencoded", "formdata", "file", "graphql"; other values are kept as read
  // and never sent.
  std::string mode = "none";
  std::string raw;
  std::string language = "json";  // of a raw body: "json", "text", "xml", "html", "javascript"
  std::vector<KeyValue> urlencoded;
  std::vector<FormField> formdata;
  std::optional<std::string> file;  // path of the file sent as the body
  std::string graphqlQuery;
  std::string graphqlVariables;  // JSON text

  // Lenient read; a wrongly typed key throws AppError::json naming path.
  static Body fromJson(const Json& value, const std::string& path = {});
  // Canonical form with every key; `file` is null when there is none.
  Json toJson() const;
  // Appends the compact text of toJson() without building it (the import writes thousands).
  void writeText(std::string& out) const;

  bool operator==(const Body&) const = default;
};

}  // namespace qd
