/*
 * Writes a collection's variables as Postman entries, pairing each variable with a stored entry by
 * key rather than by position. A used flag for each stored entry means that entry is reused at
 * most once. Two variables with the same key therefore take successive stored entries. Key, value,
 * type, disabled and description then follow the document.
 */
#include "export/variable_export.h"

#include "export/raw_object.h"

namespace qd {

namespace {

bool hasKey(const Json& stored, const std::string& key) {
  if (!stored.is_object()) return false;
  auto it = stored.find("key");
  return it != stored.end() && it->is_string() && it->get_ref<const std::string&>() == key;
}

}  // namespace

Json exportCollectionVariables(const std::vector<Variable>& variables,
                               const Json* storedVariables) {
  std::size_t storedCount =
      storedVariables != nullptr && storedVariables->is_array() ? storedVariables->size() : 0;
  std::vector<bool> used(storedCount, false);
  Json out = Json::array();
  for (const Variable& variable : variables) {
    Json entry = Json::object();
    for (std::size_t i = 0; i < storedCount; ++i) {
      if (!used[i] && hasKey((*storedVariables)[i], variable.key)) {
        used[i] = true;
        entry = (*storedVariables)[i];
        break;
      }
    }
    entry["key"] = variable.key;
    entry["value"] = variable.value;
    auto type = entry.find("type");
    // A variable that is not secret keeps any stored type other than "secret"; a missing type
    // becomes "string".
    if (variable.secret) {
      entry["type"] = "secret";
    } else if (type == entry.end() || *type == "secret") {
      // A variable no longer secret must not stay masked in Postman.
      entry["type"] = "string";
    }
    if (variable.enabled) {
      entry.erase("disabled");
    } else {
      entry["disabled"] = true;
    }
    setDescription(entry, variable.description);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace qd
