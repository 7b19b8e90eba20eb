#pragma once

#include <optional>

#include "lib/json.h"

namespace qd {

// Per-request overrides of the application's transfer settings; nothing means "use the
// application setting".
struct RequestSettings {
  std::optional<bool> followRedirects;
  std::optional<bool> strictSsl;           // false turns certificate verification off
  std::optional<bool> disableBodyPruning;  // true sends a body also with GET, HEAD, ...
  std::optional<bool> disableCookies;      // true keeps the cookie jar out of the request

  // Lenient read: missing or null keys are unset; a wrongly typed key throws AppError::json.
  static RequestSettings fromJson(const Json& value, const std::string& path = {});
  // Canonical form: all four keys, unset ones as null.
  Json toJson() const;
  // Appends the compact text of toJson() without building it (the import writes thousands).
  void writeText(std::string& out) const;

  bool operator==(const RequestSettings&) const = default;
};

}  // namespace qd
