#include "postman/collection_import.h"

#include "lib/random.h"
#include "postman/deferred_items.h"
#include "postman/import_messages.h"
#include "postman/postman_mapping.h"
#include "postman/request_mapping.h"
#include "postman/value_rules.h"

namespace qd::postman {

namespace {

struct CollectionRun {
  ImportContext& ctx;
  PlannedCollection& planned;
  UuidBatch ids;
  std::uint64_t folders = 0;
  std::uint64_t requests = 0;
  std::uint64_t fileReferences = 0;
};

std::string childLocation(std::string_view parent, const std::string& name) {
  std::string out(parent);
  out += kLocationSeparator;
  out += name;
  return out;
}

void importItems(CollectionRun& run, const Json* items, const std::optional<std::string>& parentId,
                 const std::string& parentLocation);

void importItem(CollectionRun& run, const Json& element, std::int64_t position,
                const std::optional<std::string>& parentId, const std::string& parentLocation) {
  ImportContext& ctx = run.ctx;
  if (!element.is_object()) {
    ctx.addWarning(parentLocation, ctx.text(msg::kNotAnObject));
    return;
  }
  const Json* children = member(element, "item");
  bool isFolder = children != nullptr && children->is_array();
  std::string name =
      trimmedName(member(element, "name"))
          .value_or(ctx.text(isFolder ? msg::kUntitledFolder : msg::kUntitledRequest));
  std::string location = childLocation(parentLocation, name);

  if (isFolder) {
    FolderData folder;
    folder.description = descriptionText(member(element, "description"));
    folder.auth = mapAuth(ctx, member(element, "auth"), AuthLevel::Folder, location);
    folder.scripts = mapScripts(ctx, member(element, "event"), location);
    std::string id = run.ids.next();
    run.planned.items.push_back({id, NewItem{run.planned.id, parentId, name, std::move(folder),
                                             dumpObjectWithout(element, "item"), position}});
    ++run.folders;
    importItems(run, children, id, location);
    return;
  }
  if (member(element, "request") == nullptr) {
    ctx.addWarning(location, ctx.text(msg::kNeitherFolderNorRequest));
    return;
  }
  RequestData request = mapRequest(ctx, element, location, run.fileReferences);
  run.planned.items.push_back(
      {run.ids.next(),
       NewItem{run.planned.id, parentId, name, std::move(request), dumpJson(element), position}});
  ++run.requests;
}

void importItems(CollectionRun& run, const Json* items, const std::optional<std::string>& parentId,
                 const std::string& parentLocation) {
  if (items == nullptr || !items->is_array()) return;
  std::int64_t position = 0;
  for (const auto& element : *items) {
    run.ctx.checkStop();
    if (isItemPlaceholder(element)) {
      // Built here and let go as soon as the item and its subtree are stored.
      Json loaded = loadItem(run.ctx.documentText(), element);
      importItem(run, loaded, position++, parentId, parentLocation);
    } else {
      importItem(run, element, position++, parentId, parentLocation);
    }
  }
}

std::string postmanSchemaLabel(const Json* info) {
  const auto* schema = stringOf(member(info, "schema"));
  if (schema == nullptr) return "2.x";
  if (schema->find("v2.0") != std::string::npos) return "2.0";
  if (schema->find("v2.1") != std::string::npos) return "2.1";
  return "2.x";
}

}  // namespace

void importCollection(ImportContext& ctx, const Json& collection, std::string_view schemaLabel) {
  const Json* info = member(collection, "info");
  std::string name = trimmedName(member(info, "name")).value_or(ctx.text(msg::kUntitledCollection));
  std::optional<std::string> postmanId = trimmedName(member(info, "_postman_id"));
  const std::string& location = name;

  CollectionData data;
  data.description = descriptionText(member(info, "description"));
  data.auth = mapAuth(ctx, member(collection, "auth"), AuthLevel::Collection, location);
  data.variables = mapCollectionVariables(member(collection, "variable"));
  data.scripts = mapScripts(ctx, member(collection, "event"), location);
  std::size_t variableCount = data.variables.size();

  PlannedCollection planned;
  planned.id = newUuid();
  planned.collection =
      NewCollection{name, std::move(data), postmanId, dumpObjectWithout(collection, "item")};
  CollectionRun run{ctx, planned, {}};

  importItems(run, member(collection, "item"), std::nullopt, location);

  if (run.fileReferences > 0) {
    ctx.addWarning(location,
                   ctx.text(msg::kFileReferences, "n", std::to_string(run.fileReferences)));
  }

  Json entry = Json::object();
  entry["id"] = planned.id;
  entry["name"] = name;
  entry["schema"] = schemaLabel.empty() ? postmanSchemaLabel(info) : std::string(schemaLabel);
  entry["folders"] = run.folders;
  entry["requests"] = run.requests;
  entry["variables"] = variableCount;
  entry["source"] = ctx.sourceName();
  entry["duplicate"] = false;
  planned.entry = std::move(entry);
  ctx.plan(std::move(planned));
}

}  // namespace qd::postman
