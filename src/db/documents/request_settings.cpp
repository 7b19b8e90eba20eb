/*
 * Reads and writes the four optional per-request overrides. Each field has three states: unset,
 * true or false. fromJson maps a missing or null key to unset, and both writers print unset as an
 * explicit null. Every key is therefore always present in the output and reads back to the same
 * state.
 */
#include "db/documents/request_settings.h"

#include "db/documents/field_reader.h"
#include "lib/json_writer.h"

namespace qd {

namespace {

// Unset becomes a JSON null rather than an absent key, matching what writeText appends.
Json optionalToJson(const std::optional<bool>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

RequestSettings RequestSettings::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  RequestSettings settings;
  settings.followRedirects = r.optionalBoolean("followRedirects");
  settings.strictSsl = r.optionalBoolean("strictSsl");
  settings.disableBodyPruning = r.optionalBoolean("disableBodyPruning");
  settings.disableCookies = r.optionalBoolean("disableCookies");
  return settings;
}

Json RequestSettings::toJson() const {
  Json out = Json::object();
  out["followRedirects"] = optionalToJson(followRedirects);
  out["strictSsl"] = optionalToJson(strictSsl);
  out["disableBodyPruning"] = optionalToJson(disableBodyPruning);
  out["disableCookies"] = optionalToJson(disableCookies);
  return out;
}

void RequestSettings::writeText(std::string& out) const {
  JsonObjectWriter o(out);
  auto optional = [&](std::string_view name, const std::optional<bool>& value) {
    if (value) {
      o.boolean(name, *value);
    } else {
      // key() yields the buffer positioned after the key, so the bare null literal is appended as
      // the value.
      o.key(name) += "null";
    }
  };
  optional("followRedirects", followRedirects);
  optional("strictSsl", strictSsl);
  optional("disableBodyPruning", disableBodyPruning);
  optional("disableCookies", disableCookies);
  o.close();
}

}  // namespace qd
