/*
 * Converts cookies and cookie keys between the stored structs and the page's JSON objects, and
 * reports jar merge counts as JSON. Each reader runs inside a try block, so any nlohmann JSON
 * exception from a missing or mistyped key goes to throwJsonError. Only expires gets its own
 * explicit type and range checks.
 */
#include "http/cookie.h"

#include <cstdint>

#include "lib/app_error.h"

namespace qd {

namespace {

// An absent key and an explicit JSON null both give fallback; a present value of the wrong type
// still throws from get, and the caller's catch turns that into a JSON error.
template <class T>
T optionalField(const Json& object, const char* key, T fallback) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  return it->get<T>();
}

}  // namespace

Json cookieToJson(const Cookie& cookie) {
  Json out = Json::object();
  out["domain"] = cookie.domain;
  out["includeSubdomains"] = cookie.includeSubdomains;
  out["path"] = cookie.path;
  out["secure"] = cookie.secure;
  out["expires"] = cookie.expires;
  out["name"] = cookie.name;
  out["value"] = cookie.value;
  out["httpOnly"] = cookie.httpOnly;
  return out;
}

Json cookiesToJson(const std::vector<Cookie>& cookies) {
  Json out = Json::array();
  for (const Cookie& cookie : cookies) out.push_back(cookieToJson(cookie));
  return out;
}

Cookie cookieFromJson(const Json& value) {
  try {
    Cookie cookie;
    cookie.domain = value.at("domain").get<std::string>();
    cookie.includeSubdomains = optionalField(value, "includeSubdomains", false);
    cookie.path = optionalField(value, "path", std::string());
    cookie.secure = optionalField(value, "secure", false);
    if (auto it = value.find("expires"); it != value.end() && !it->is_null()) {
      // A fractional or out-of-range expiry would silently become another date.
      if (!it->is_number_integer()) {
        throw AppError::json(std::string("invalid type: ") + jsonTypeName(*it) +
                             ", expected a 64-bit integer for expires");
      }
      // Parsed text gives a non-negative integer the unsigned type, so 2^63 passes
      // is_number_integer but would wrap when read as int64; it is rejected here instead.
      if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) {
        throw AppError::json("expires is out of range for a 64-bit integer");
      }
      cookie.expires = it->get<std::int64_t>();
    }
    cookie.name = optionalField(value, "name", std::string());
    cookie.value = optionalField(value, "value", std::string());
    cookie.httpOnly = optionalField(value, "httpOnly", false);
    return cookie;
  } catch (const nlohmann::json::exception& e) {
    throwJsonError(e, {});
  }
}

// Unlike cookieFromJson, all three key fields are required: a missing path or name fails rather
// than defaulting.
CookieKey cookieKeyFromJson(const Json& value) {
  try {
    return {value.at("domain").get<std::string>(), value.at("path").get<std::string>(),
            value.at("name").get<std::string>()};
  } catch (const nlohmann::json::exception& e) {
    throwJsonError(e, {});
  }
}

Json jarChangesToJson(const JarChanges& changes) {
  Json out = Json::object();
  out["saved"] = changes.saved;
  out["removed"] = changes.removed;
  return out;
}

}  // namespace qd
