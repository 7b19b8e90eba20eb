/*
 * Converts Auth between JSON trees and compact text. toJson and writeText emit the same keys in
 * the same order, so a change to one must be made in the other.
 */
#include "db/documents/auth.h"

#include "db/documents/field_reader.h"
#include "lib/json_writer.h"

namespace qd {

Auth Auth::ofType(std::string type) {
  Auth auth;
  auth.type = std::move(type);
  return auth;
}

Auth Auth::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  Auth auth;
  // Missing keys keep the member defaults, so an empty object reads as inherit, with empty strings
  // and apikeyIn header.
  auth.type = r.string("type", "inherit");
  auth.bearerToken = r.string("bearerToken");
  auth.basicUsername = r.string("basicUsername");
  auth.basicPassword = r.string("basicPassword");
  auth.apikeyKey = r.string("apikeyKey");
  auth.apikeyValue = r.string("apikeyValue");
  auth.apikeyIn = r.string("apikeyIn", "header");
  auth.postmanType = r.optionalString("postmanType");
  // A key present with null leaves postmanRaw empty, so toJson and writeText later omit the key
  // rather than writing null.
  if (const Json* raw = r.find("postmanRaw"); raw != nullptr && !raw->is_null()) {
    auth.postmanRaw = *raw;
  }
  return auth;
}

Json Auth::toJson() const {
  Json out = Json::object();
  out["type"] = type;
  out["bearerToken"] = bearerToken;
  out["basicUsername"] = basicUsername;
  out["basicPassword"] = basicPassword;
  out["apikeyKey"] = apikeyKey;
  out["apikeyValue"] = apikeyValue;
  out["apikeyIn"] = apikeyIn;
  if (postmanType) out["postmanType"] = *postmanType;
  if (postmanRaw) out["postmanRaw"] = *postmanRaw;
  return out;
}

void Auth::writeText(std::string& out) const {
  JsonObjectWriter o(out);
  o.string("type", type);
  o.string("bearerToken", bearerToken);
  o.string("basicUsername", basicUsername);
  o.string("basicPassword", basicPassword);
  o.string("apikeyKey", apikeyKey);
  o.string("apikeyValue", apikeyValue);
  o.string("apikeyIn", apikeyIn);
  if (postmanType) o.string("postmanType", *postmanType);
  // value writes the stored JSON as it is, not quoted as a string.
  if (postmanRaw) o.value("postmanRaw", *postmanRaw);
  o.close();
}

}  // namespace qd
