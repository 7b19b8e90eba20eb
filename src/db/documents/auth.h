#pragma once

#include <optional>
#include <string>

#include "lib/json.h"

namespace qd {

// The authentication block of a request, folder or collection. `type` is "inherit", "none",
// "bearer", "basic", "apikey" or "unsupported" (a Postman auth kept only for export); other
// values are kept as read.
struct Auth {
  std::string type = "inherit";
  std::string bearerToken;
  std::string basicUsername;
  std::string basicPassword;
  std::string apikeyKey;
  std::string apikeyValue;
  std::string apikeyIn = "header";         // "header" or "query"
  std::optional<std::string> postmanType;  // "unsupported": the Postman type it came from
  std::optional<Json> postmanRaw;          // "unsupported": the Postman auth object as imported

  // Every string empty, apikeyIn "header", nothing of Postman's.
  static Auth ofType(std::string type);

  // Lenient read: an object without `type` is "inherit" wherever it stands. A wrongly typed key
  // throws AppError::json naming path; null for postmanType/postmanRaw means absent.
  static Auth fromJson(const Json& value, const std::string& path = {});
  // Canonical order; postmanType and postmanRaw only when present.
  Json toJson() const;
  // Appends the compact text of toJson() without building it (the import writes thousands).
  void writeText(std::string& out) const;

  bool operator==(const Auth&) const = default;
};

}  // namespace qd
