/*
 * Reads and writes the collection document, handing auth, variables and scripts to their own
 * types, and stores it as JSON text.
 */
#include "db/documents/collection_data.h"

#include "db/documents/field_reader.h"
#include "lib/app_error.h"

namespace qd {

CollectionData CollectionData::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  CollectionData collection;
  collection.description = r.string("description");
  // Without an auth key the member default, type none, stays; a block that is present but has no
  // type reads as inherit.
  if (const Json* auth = r.find("auth")) collection.auth = Auth::fromJson(*auth, r.pathOf("auth"));
  collection.variables = r.list<Variable>("variables", Variable::fromJson);
  if (const Json* scripts = r.find("scripts")) {
    collection.scripts = Scripts::fromJson(*scripts, r.pathOf("scripts"));
  }
  return collection;
}

CollectionData CollectionData::fromStored(std::string_view text) {
  try {
    // Any AppError from parsing or reading gives the default document, so a damaged row still
    // lists; other exceptions pass through.
    return fromJson(parseJson(text));
  } catch (const AppError&) {
    return CollectionData{};
  }
}

Json CollectionData::toJson() const {
  Json out = Json::object();
  out["description"] = description;
  out["auth"] = auth.toJson();
  out["variables"] = variablesToJson(variables);
  out["scripts"] = scripts.toJson();
  return out;
}

std::string CollectionData::toText() const {
  return dumpJson(toJson());
}

}  // namespace qd
