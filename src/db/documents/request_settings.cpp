#include "db/documents/request_settings.h"

#include "db/documents/field_reader.h"

namespace qd {

namespace {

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

}  // namespace qd
