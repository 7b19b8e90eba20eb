/*
 * Writes a Postman environment from the row's variables. Only the stored id comes from its Postman
 * text, and a fresh UUID is used when none is stored, so exports of such a row get a new id each
 * time.
 */
#include "export/environment_export.h"

#include "export/raw_object.h"
#include "lib/random.h"
#include "lib/version.h"

namespace qd {

Json exportEnvironment(const ExportEnvironment& environment) {
  Json raw = rawObject(environment.postmanRaw);
  Json out = Json::object();
  auto id = raw.find("id");
  out["id"] = id != raw.end() ? *id : Json(newUuid());
  out["name"] = environment.name;
  Json values = Json::array();
  for (const Variable& variable : environment.variables) {
    Json value = Json::object();
    value["key"] = variable.key;
    value["value"] = variable.value;
    // Secret variables are typed "secret"; every other variable is typed "default".
    value["type"] = variable.secret ? "secret" : "default";
    value["enabled"] = variable.enabled;
    values.push_back(std::move(value));
  }
  out["values"] = std::move(values);
  out["_postman_variable_scope"] = environment.isGlobal ? "globals" : "environment";
  out["_postman_exported_using"] = kUserAgent;
  return out;
}

}  // namespace qd
