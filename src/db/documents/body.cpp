#include "db/documents/body.h"

#include "db/documents/field_reader.h"

namespace qd {

Body Body::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  Body body;
  body.mode = r.string("mode", "none");
  body.raw = r.string("raw");
  body.language = r.string("language", "json");
  body.urlencoded = r.list<KeyValue>("urlencoded", KeyValue::fromJson);
  body.formdata = r.list<FormField>("formdata", FormField::fromJson);
  body.file = r.optionalString("file");
  body.graphqlQuery = r.string("graphqlQuery");
  body.graphqlVariables = r.string("graphqlVariables");
  return body;
}

Json Body::toJson() const {
  Json out = Json::object();
  out["mode"] = mode;
  out["raw"] = raw;
  out["language"] = language;
  Json rows = Json::array();
  for (const auto& row : urlencoded) rows.push_back(row.toJson());
  out["urlencoded"] = std::move(rows);
  Json fields = Json::array();
  for (const auto& field : formdata) fields.push_back(field.toJson());
  out["formdata"] = std::move(fields);
  out["file"] = file ? Json(*file) : Json(nullptr);
  out["graphqlQuery"] = graphqlQuery;
  out["graphqlVariables"] = graphqlVariables;
  return out;
}

}  // namespace qd
