#include "db/documents/postman_auth_list.h"

#include <string_view>

namespace qd {

namespace {

// Every auth kind Postman writes a parameter block for. "noauth" carries no parameters, and an
// unknown key may hold anything, so only these blocks are reshaped.
bool isParameterBlock(std::string_view key, const Json& auth) {
  static constexpr std::string_view kKinds[] = {"apikey", "asap",   "awsv4",    "basic",
                                                "bearer", "digest", "edgegrid", "hawk",
                                                "jwt",    "ntlm",   "oauth1",   "oauth2"};
  for (std::string_view kind : kKinds) {
    if (key == kind) return true;
  }
  auto type = auth.find("type");
  return type != auth.end() && type->is_string() && key != "noauth" &&
         type->get_ref<const std::string&>() == key;
}

const char* parameterType(const Json& value) {
  if (value.is_string()) return "string";
  if (value.is_boolean()) return "boolean";
  if (value.is_number()) return "number";
  return "any";
}

Json asList(const Json& block) {
  Json out = Json::array();
  for (const auto& [key, value] : block.items()) {
    Json parameter = Json::object();
    parameter["key"] = key;
    parameter["value"] = value;
    parameter["type"] = parameterType(value);
    out.push_back(std::move(parameter));
  }
  return out;
}

}  // namespace

Json postmanAuthAsList(const Json& auth) {
  if (!auth.is_object()) return auth;
  Json out = auth;
  for (auto& [key, value] : out.items()) {
    if (key != "type" && value.is_object() && isParameterBlock(key, auth)) value = asList(value);
  }
  return out;
}

}  // namespace qd
