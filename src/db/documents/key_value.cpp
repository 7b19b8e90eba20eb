/*
 * Reads and writes one key/value row. fromJson falls back to empty text and to enabled true for
 * missing keys. toJson and writeText produce the same compact form and both drop an empty
 * description, so the two must change together.
 */
#include "db/documents/key_value.h"

#include "db/documents/field_reader.h"
#include "lib/json_writer.h"

namespace qd {

KeyValue KeyValue::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  KeyValue row;
  row.key = r.string("key");
  row.value = r.string("value");
  row.enabled = r.boolean("enabled", true);
  row.description = r.string("description");
  return row;
}

Json KeyValue::toJson() const {
  Json out = Json::object();
  out["key"] = key;
  out["value"] = value;
  out["enabled"] = enabled;
  if (!description.empty()) out["description"] = description;
  return out;
}

void KeyValue::writeText(std::string& out) const {
  JsonObjectWriter o(out);
  o.string("key", key);
  o.string("value", value);
  o.boolean("enabled", enabled);
  if (!description.empty()) o.string("description", description);
  o.close();
}

}  // namespace qd
