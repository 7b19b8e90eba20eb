/*
 * Reads and writes one multipart row. fromJson takes each key through a FieldReader with the
 * struct's own defaults ("text" kind, enabled true), so a row that omits keys still reads. toJson
 * and writeText must emit the same keys in the same order.
 */
#include "db/documents/form_field.h"

#include "db/documents/field_reader.h"
#include "lib/json_writer.h"

namespace qd {

FormField FormField::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  FormField row;
  row.key = r.string("key");
  row.value = r.string("value");
  row.kind = r.string("kind", "text");
  row.files = r.strings("files");
  row.enabled = r.boolean("enabled", true);
  row.contentType = r.string("contentType");
  row.description = r.string("description");
  return row;
}

Json FormField::toJson() const {
  Json out = Json::object();
  out["key"] = key;
  out["value"] = value;
  out["kind"] = kind;
  out["files"] = files;
  out["enabled"] = enabled;
  // Empty contentType and description are left out. Reading them back gives the empty default, so
  // a round trip compares equal.
  if (!contentType.empty()) out["contentType"] = contentType;
  if (!description.empty()) out["description"] = description;
  return out;
}

void FormField::writeText(std::string& out) const {
  JsonObjectWriter o(out);
  o.string("key", key);
  o.string("value", value);
  o.string("kind", kind);
  writeJsonArray(o.key("files"), files,
                 [](std::string& to, const std::string& file) { writeJsonString(to, file); });
  o.boolean("enabled", enabled);
  if (!contentType.empty()) o.string("contentType", contentType);
  if (!description.empty()) o.string("description", description);
  o.close();
}

}  // namespace qd
