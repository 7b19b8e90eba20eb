/*
 * Builds a Postman v2.1 collection: each level starts from the row's stored Postman object, and
 * the workspace's values overwrite the keys it owns. ItemExporter walks the folders depth-first
 * and gives a fresh UUID to any item id already seen, so ids are unique in one export. At the top,
 * info keeps its stored fields, the stored event and variables are reused, and other stored keys
 * are copied only when the built object lacks them.
 */
#include "export/collection_export.h"

#include <unordered_set>

#include "export/auth_export.h"
#include "export/raw_object.h"
#include "export/request_export.h"
#include "export/variable_export.h"
#include "lib/random.h"

namespace qd {

namespace {

// One instance serves a whole export, so usedIds_ catches repeated ids across different folders as
// well.
class ItemExporter {
 public:
  Json items(const std::vector<ExportItem>& children) {
    Json out = Json::array();
    for (const ExportItem& child : children) out.push_back(item(child));
    return out;
  }

 private:
  Json item(const ExportItem& source) {
    Json out = rawObject(source.postmanRaw);
    // Only string ids are checked. The first item to carry an id keeps it, and a later copy of id
    // A gets a new UUID.
    if (auto id = out.find("id"); id != out.end() && id->is_string()) {
      if (!usedIds_.insert(id->get<std::string>()).second) {
        std::string fresh = newUuid();
        usedIds_.insert(fresh);
        *id = fresh;
      }
    }
    if (const auto* request = std::get_if<RequestData>(&source.document)) {
      return exportRequestItem(std::move(out), source.name, *request);
    }
    const auto& folder = std::get<FolderData>(source.document);
    out["name"] = source.name;
    out["item"] = items(source.children);
    setDescription(out, folder.description);
    // A folder whose auth exports to nothing loses any stored auth key, so a stale block cannot
    // come back.
    if (auto auth = exportAuth(folder.auth, AuthLevel::Folder)) {
      out["auth"] = std::move(*auth);
    } else {
      out.erase("auth");
    }
    return out;
  }

  std::unordered_set<std::string> usedIds_;
};

}  // namespace

Json exportCollection(const ExportCollection& collection) {
  Json raw = rawObject(collection.postmanRaw);

  Json info = Json::object();
  if (const Json* stored = objectMember(raw, "info")) info = *stored;
  // A stored id keeps the export recognisable to Postman as the same collection every time.
  if (!info.contains("_postman_id")) info["_postman_id"] = newUuid();
  info["name"] = collection.name;
  setDescription(info, collection.data.description);
  info["schema"] = kPostmanCollectionSchema;

  Json out = Json::object();
  out["info"] = std::move(info);
  out["item"] = ItemExporter().items(collection.items);
  if (auto auth = exportAuth(collection.data.auth, AuthLevel::Collection)) {
    out["auth"] = std::move(*auth);
  }
  // The stored event list is copied unchanged.
  if (auto event = raw.find("event"); event != raw.end()) out["event"] = *event;
  // With no variables, no variable key is written; the loop below never copies a stored one
  // either.
  if (!collection.data.variables.empty()) {
    const Json* storedVariables = nullptr;
    if (auto it = raw.find("variable"); it != raw.end()) storedVariables = &*it;
    out["variable"] = exportCollectionVariables(collection.data.variables, storedVariables);
  }
  // auth, item and variable are left to the workspace, so a removed auth or an emptied variable
  // list stays gone.
  for (const auto& [key, value] : raw.items()) {
    if (key == "variable" || key == "auth" || key == "item" || out.contains(key)) continue;
    out[key] = value;
  }
  return out;
}

}  // namespace qd
