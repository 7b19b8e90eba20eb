#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/documents/auth.h"
#include "db/documents/body.h"
#include "db/documents/key_value.h"
#include "db/documents/request_settings.h"
#include "db/documents/scripts.h"
#include "lib/json.h"

namespace qd {

// The request document: the `data` of a request row and the `request` of a history entry.
struct RequestData {
  std::string method = "GET";  // free text
  std::string url;             // the URL bar's text; its query string is what is sent
  std::vector<KeyValue> params;
  std::vector<KeyValue> pathVariables;  // values of ":name" path segments
  std::vector<KeyValue> headers;
  Body body;
  Auth auth;  // "inherit"
  std::string description;
  Scripts scripts;
  RequestSettings settings;
  std::uint32_t examples = 0;  // saved response examples an import brought along (not shown)

  // Lenient read: every key optional, unknown keys ignored. A wrongly typed key (also a negative,
  // fractional or too large `examples`) throws AppError::json naming the key.
  static RequestData fromJson(const Json& value, const std::string& path = {});
  // Stored text that does not read as a request gives the default request, without an error.
  static RequestData fromStored(std::string_view text);
  // Canonical form: all eleven keys in their fixed order.
  Json toJson() const;
  // Compact canonical text, as stored in the `data` column.
  std::string toText() const;
  // Appends the same text as toText().
  void writeText(std::string& out) const;

  bool operator==(const RequestData&) const = default;
};

}  // namespace qd
