/*
 * Converts single variable rows and whole variable arrays. A row reads with the defaults enabled
 * true and secret false. The array reader checks the outer type itself and gives each element an
 * indexed path. The stored form is the dumped array, and fromStored maps any AppError to an empty
 * list.
 */
#include "db/documents/variable.h"

#include "db/documents/field_reader.h"
#include "lib/app_error.h"

namespace qd {

Variable Variable::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  Variable row;
  row.key = r.string("key");
  row.value = r.string("value");
  row.enabled = r.boolean("enabled", true);
  row.secret = r.boolean("secret", false);
  row.description = r.string("description");
  return row;
}

Json Variable::toJson() const {
  Json out = Json::object();
  out["key"] = key;
  out["value"] = value;
  out["enabled"] = enabled;
  out["secret"] = secret;
  if (!description.empty()) out["description"] = description;
  return out;
}

std::vector<Variable> variablesFromJson(const Json& value, const std::string& path) {
  // A non-array fails here with the array's own path, before any row is read.
  if (!value.is_array()) throwWrongType(value, "an array", path);
  std::vector<Variable> rows;
  rows.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Element 3 of an array at "values" is read at "values[3]", so an error names that row.
    rows.push_back(Variable::fromJson(value[i], path + "[" + std::to_string(i) + "]"));
  }
  return rows;
}

Json variablesToJson(const std::vector<Variable>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) out.push_back(row.toJson());
  return out;
}

std::vector<Variable> variablesFromStored(std::string_view text) {
  try {
    return variablesFromJson(parseJson(text));
  } catch (const AppError&) {
    return {};
  }
}

std::string variablesToText(const std::vector<Variable>& rows) {
  return dumpJson(variablesToJson(rows));
}

}  // namespace qd
