#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/json.h"

namespace qd {

// One stored cookie. `domain` keeps libcurl's leading "." for cookies that also match subdomains.
struct Cookie {
  std::string domain;
  bool includeSubdomains = false;
  std::string path;
  bool secure = false;
  std::int64_t expires = 0;  // Unix seconds; 0 is a session cookie, kept until deleted
  std::string name;
  std::string value;
  bool httpOnly = false;

  bool operator==(const Cookie&) const = default;
};

// Names one row exactly as stored (the table's primary key).
struct CookieKey {
  std::string domain;
  std::string path;
  std::string name;

  bool operator==(const CookieKey&) const = default;
};

inline CookieKey keyOf(const Cookie& cookie) {
  return {cookie.domain, cookie.path, cookie.name};
}

// What a merge after a transfer wrote: cookies upserted and cookies deleted.
struct JarChanges {
  std::int64_t saved = 0;
  std::int64_t removed = 0;
};

// The page's JSON shape, keys in the order domain, includeSubdomains, path, secure, expires, name,
// value, httpOnly.
Json cookieToJson(const Cookie& cookie);
Json cookiesToJson(const std::vector<Cookie>& cookies);
// Reads a page-supplied cookie; a missing or mistyped `domain` fails with the reader's message,
// other missing keys take their defaults (empty text, false, 0).
Cookie cookieFromJson(const Json& value);
CookieKey cookieKeyFromJson(const Json& value);
Json jarChangesToJson(const JarChanges& changes);

}  // namespace qd
