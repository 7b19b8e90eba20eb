/*
 * Reads a request body from JSON leniently and writes it back both as a JSON tree and as appended
 * compact text. The two writers must keep the same keys in the same order. KeyValue and FormField
 * read and write their own rows.
 */
#include "db/documents/body.h"

#include "db/documents/field_reader.h"
#include "lib/json_writer.h"

namespace qd {

Body Body::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  Body body;
  body.mode = r.string("mode", "none");
  body.raw = r.string("raw");
  body.language = r.string("language", "json");
  body.urlencoded = r.list<KeyValue>("urlencoded", KeyValue::fromJson);
  body.formdata = r.list<FormField>("formdata", FormField::fromJson);
  // optionalString turns both a missing key and a null into no file.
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
  // file is always written, as null when absent, unlike Auth's Postman keys, which are left out.
  out["file"] = file ? Json(*file) : Json(nullptr);
  out["graphqlQuery"] = graphqlQuery;
  out["graphqlVariables"] = graphqlVariables;
  return out;
}

void Body::writeText(std::string& out) const {
  JsonObjectWriter o(out);
  o.string("mode", mode);
  o.string("raw", raw);
  o.string("language", language);
  writeJsonArray(o.key("urlencoded"), urlencoded,
                 [](std::string& to, const KeyValue& row) { row.writeText(to); });
  writeJsonArray(o.key("formdata"), formdata,
                 [](std::string& to, const FormField& field) { field.writeText(to); });
  if (file) {
    o.string("file", *file);
  } else {
    // key returns the output string after the key has been written, so appending the literal null
    // supplies the value.
    o.key("file") += "null";
  }
  o.string("graphqlQuery", graphqlQuery);
  o.string("graphqlVariables", graphqlVariables);
  o.close();
}

}  // namespace qd
