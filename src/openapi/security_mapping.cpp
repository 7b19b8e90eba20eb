/*
 * Turns an OpenAPI security requirement list into a Postman auth object. authOf takes the first
 * scheme name of the first requirement. schemeAuth resolves that name in schemes_ through the
 * shared RefResolver. It maps bearer, basic and header or query API keys to Postman auth with
 * {{variable}} placeholders, and records each placeholder through useVariable. Any other scheme is
 * kept with its kind as the auth type and reported. Each report is gated by firstReport, keyed by
 * the kind of report and the names involved.
 */
#include "openapi/security_mapping.h"

#include <algorithm>

#include "lib/json_access.h"
#include "openapi/openapi_messages.h"

namespace qd::openapi {

namespace {

Json parameter(std::string_view key, std::string value) {
  return Json{{"key", key}, {"value", std::move(value)}, {"type", "string"}};
}

// Lowers ASCII letters only, so "Bearer" and "BASIC" match.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

}  // namespace

Json SecurityMapping::authOf(const Json& requirements, std::string_view location) {
  // No requirement list, an empty list or an empty requirement {} each give no auth.
  if (!requirements.is_array() || requirements.empty()) return Json{{"type", "noauth"}};
  const Json& first = requirements[0];
  if (!first.is_object() || first.empty()) return Json{{"type", "noauth"}};
  const std::string& name = first.begin().key();
  // Only the first of several schemes required together is used. The report key joins all their
  // names, so each distinct combination is reported once.
  if (first.size() > 1) {
    std::string all;
    for (auto it = first.begin(); it != first.end(); ++it) all += it.key() + "\n";
    if (firstReport("combined\n" + all)) {
      refs_.note(location, msg::kCombinedSchemes, "name", name);
    }
  }
  return schemeAuth(name, location);
}

Json SecurityMapping::schemeAuth(const std::string& name, std::string_view location) {
  const Json* scheme = refs_.follow(field(schemes_, name), location);
  if (scheme == nullptr || !scheme->is_object()) {
    if (firstReport("unknown\n" + name)) refs_.note(location, msg::kUnknownScheme, "name", name);
    return Json{{"type", "noauth"}};
  }
  // A missing "type" or "scheme" becomes an empty string, which matches none of the supported
  // cases.
  std::string type = stringField(scheme, "type") ? *stringField(scheme, "type") : std::string();
  std::string httpScheme =
      stringField(scheme, "scheme") ? lowered(*stringField(scheme, "scheme")) : std::string();
  if ((type == "http" && httpScheme == "bearer")) {
    useVariable("bearerToken");
    return Json{{"type", "bearer"},
                {"bearer", Json::array({parameter("token", "{{bearerToken}}")})}};
  }
  // A bare "basic" type is accepted alongside the http form.
  if ((type == "http" && httpScheme == "basic") || type == "basic") {
    useVariable("username");
    useVariable("password");
    return Json{{"type", "basic"},
                {"basic", Json::array({parameter("username", "{{username}}"),
                                       parameter("password", "{{password}}")})}};
  }
  const std::string* in = stringField(scheme, "in");
  // Keys in a cookie, or with no "in", fall through to the unsupported case.
  if (type == "apiKey" && in != nullptr && (*in == "header" || *in == "query")) {
    useVariable("apiKey");
    const std::string* keyName = stringField(scheme, "name");
    return Json{{"type", "apikey"},
                {"apikey", Json::array({parameter("key", keyName ? *keyName : std::string()),
                                        parameter("value", "{{apiKey}}"), parameter("in", *in)})}};
  }
  // Kept as an auth this program does not send; the kind names what the description asked for.
  std::string kind = type == "http"                      ? (httpScheme.empty() ? type : httpScheme)
                     : type == "apiKey" && in != nullptr ? type + " (" + *in + ")"
                                                         : type;
  // For example, http digest gives "digest", an apiKey in a cookie gives "apiKey (cookie)" and
  // oauth2 gives "oauth2". A scheme with no type falls back to its name.
  if (kind.empty()) kind = name;
  if (firstReport("unsupported\n" + name)) {
    refs_.note(location, msg::kUnsupportedScheme, "name", name + " (" + kind + ")");
  }
  return Json{{"type", kind}};
}

void SecurityMapping::useVariable(const std::string& name) {
  // variables_ keeps the order of first use, without duplicates.
  if (std::find(variables_.begin(), variables_.end(), name) == variables_.end()) {
    variables_.push_back(name);
  }
}

}  // namespace qd::openapi
