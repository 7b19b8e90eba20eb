/*
 * Converts the request document between a Json value and stored text. fromJson reads scalar keys
 * through a FieldReader and reads the three row lists element by element with KeyValue::fromJson.
 * Each nested member (body, auth, scripts, settings) goes to its own reader with its path, so an
 * error names the full key. toJson and writeText emit all eleven keys in one fixed order, and
 * fromStored swallows AppError and returns the default request.
 */
#include "db/documents/request_data.h"

#include "db/documents/field_reader.h"
#include "lib/app_error.h"
#include "lib/json_writer.h"

namespace qd {

namespace {

// Used only by toJson; writeText streams the rows through its own lambda instead of building Json
// values.
Json rowsToJson(const std::vector<KeyValue>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) out.push_back(row.toJson());
  return out;
}

}  // namespace

RequestData RequestData::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  RequestData request;
  request.method = r.string("method", "GET");
  request.url = r.string("url");
  // list passes each element its indexed path, so a bad row fails naming that element's index.
  request.params = r.list<KeyValue>("params", KeyValue::fromJson);
  request.pathVariables = r.list<KeyValue>("pathVariables", KeyValue::fromJson);
  request.headers = r.list<KeyValue>("headers", KeyValue::fromJson);
  if (const Json* body = r.find("body")) request.body = Body::fromJson(*body, r.pathOf("body"));
  if (const Json* auth = r.find("auth")) request.auth = Auth::fromJson(*auth, r.pathOf("auth"));
  request.description = r.string("description");
  if (const Json* scripts = r.find("scripts")) {
    request.scripts = Scripts::fromJson(*scripts, r.pathOf("scripts"));
  }
  if (const Json* settings = r.find("settings")) {
    request.settings = RequestSettings::fromJson(*settings, r.pathOf("settings"));
  }
  // A missing examples key gives 0.
  request.examples = r.unsigned32("examples", 0);
  return request;
}

RequestData RequestData::fromStored(std::string_view text) {
  try {
    return fromJson(parseJson(text));
  } catch (const AppError&) {
    return RequestData{};
  }
}

Json RequestData::toJson() const {
  Json out = Json::object();
  out["method"] = method;
  out["url"] = url;
  out["params"] = rowsToJson(params);
  out["pathVariables"] = rowsToJson(pathVariables);
  out["headers"] = rowsToJson(headers);
  out["body"] = body.toJson();
  out["auth"] = auth.toJson();
  out["description"] = description;
  out["scripts"] = scripts.toJson();
  out["settings"] = settings.toJson();
  out["examples"] = examples;
  return out;
}

std::string RequestData::toText() const {
  std::string out;
  writeText(out);
  return out;
}

void RequestData::writeText(std::string& out) const {
  auto rows = [](std::string& to, const KeyValue& row) { row.writeText(to); };
  JsonObjectWriter o(out);
  o.string("method", method);
  o.string("url", url);
  writeJsonArray(o.key("params"), params, rows);
  writeJsonArray(o.key("pathVariables"), pathVariables, rows);
  writeJsonArray(o.key("headers"), headers, rows);
  body.writeText(o.key("body"));
  auth.writeText(o.key("auth"));
  o.string("description", description);
  scripts.writeText(o.key("scripts"));
  settings.writeText(o.key("settings"));
  // examples is an unsigned integer, so its decimal digits are already valid JSON and are appended
  // unquoted after the key.
  o.key("examples") += std::to_string(examples);
  o.close();
}

}  // namespace qd
