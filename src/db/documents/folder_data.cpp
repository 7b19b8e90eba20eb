/*
 * Converts the folder document between a Json value, a built Json object and its stored compact
 * text. fromJson reads the description through a FieldReader and hands the auth and scripts
 * members to their own readers along with their member paths. toJson and writeText emit the same
 * three keys in the same order. fromStored turns an AppError from parsing or reading into the
 * default folder.
 */
#include "db/documents/folder_data.h"

#include "db/documents/field_reader.h"
#include "lib/app_error.h"
#include "lib/json_writer.h"

namespace qd {

FolderData FolderData::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  FolderData folder;
  folder.description = r.string("description");
  if (const Json* auth = r.find("auth")) folder.auth = Auth::fromJson(*auth, r.pathOf("auth"));
  if (const Json* scripts = r.find("scripts")) {
    folder.scripts = Scripts::fromJson(*scripts, r.pathOf("scripts"));
  }
  return folder;
}

FolderData FolderData::fromStored(std::string_view text) {
  try {
    return fromJson(parseJson(text));
  } catch (const AppError&) {
    return FolderData{};
  }
}

Json FolderData::toJson() const {
  Json out = Json::object();
  out["description"] = description;
  out["auth"] = auth.toJson();
  out["scripts"] = scripts.toJson();
  return out;
}

std::string FolderData::toText() const {
  std::string out;
  writeText(out);
  return out;
}

void FolderData::writeText(std::string& out) const {
  JsonObjectWriter o(out);
  o.string("description", description);
  auth.writeText(o.key("auth"));
  scripts.writeText(o.key("scripts"));
  o.close();
}

}  // namespace qd
