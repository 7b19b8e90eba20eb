/*
 * Turns the app's Auth into Postman's auth object. Each supported type becomes {type, <type>:
 * [parameters]}, where each parameter has a key, a value and the type "string". "none" depends on
 * the level, and other types yield nothing.
 */
#include "export/auth_export.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "db/documents/postman_auth_list.h"

namespace qd {

namespace {

// The entries point at the auth's own strings, which must outlive the call; the output lists them
// in the order given.
Json parameters(std::initializer_list<std::pair<const char*, const std::string*>> entries) {
  Json out = Json::array();
  for (const auto& [key, value] : entries) {
    Json parameter = Json::object();
    parameter["key"] = key;
    parameter["value"] = *value;
    parameter["type"] = "string";
    out.push_back(std::move(parameter));
  }
  return out;
}

Json typed(const char* type, Json params) {
  Json out = Json::object();
  out["type"] = type;
  out[type] = std::move(params);
  return out;
}

}  // namespace

// Unknown types, and "unsupported" with no stored Postman text, yield nothing, so the caller
// leaves out or removes the auth key.
std::optional<Json> exportAuth(const Auth& auth, AuthLevel level) {
  if (auth.type == "none") {
    if (level == AuthLevel::Collection) return std::nullopt;
    Json out = Json::object();
    out["type"] = "noauth";
    return out;
  }
  if (auth.type == "basic") {
    return typed("basic", parameters({{"password", &auth.basicPassword},
                                      {"username", &auth.basicUsername}}));
  }
  if (auth.type == "bearer") {
    return typed("bearer", parameters({{"token", &auth.bearerToken}}));
  }
  if (auth.type == "apikey") {
    return typed("apikey", parameters({{"value", &auth.apikeyValue},
                                       {"key", &auth.apikeyKey},
                                       {"in", &auth.apikeyIn}}));
  }
  // Workspaces imported from v2.0 files before the import reshaped them still hold object blocks.
  if (auth.type == "unsupported" && auth.postmanRaw) return postmanAuthAsList(*auth.postmanRaw);
  return std::nullopt;
}

}  // namespace qd
