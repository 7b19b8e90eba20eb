/*
 * Turns a Postman collection into one PlannedCollection that is handed to the context. The
 * constructor maps the collection's own name, description, auth and scripts. addItems and
 * addElement then walk the items depth first, and each folder is pushed onto planned_.items before
 * its children. finish adds the variables and the report entry. Locations are names joined by
 * kLocationSeparator and are used only in warnings. Placeholder items are read from the document
 * text only when the walk reaches them.
 */
#include "postman/collection_import.h"

#include "postman/deferred_items.h"
#include "postman/import_messages.h"
#include "postman/postman_mapping.h"
#include "postman/request_mapping.h"
#include "postman/value_rules.h"

namespace qd::postman {

namespace {

std::string childLocation(std::string_view parent, const std::string& name) {
  std::string out(parent);
  out += kLocationSeparator;
  out += name;
  return out;
}

// "v2.0" is tested before "v2.1". A missing schema, or one naming neither, gives "2.x".
std::string postmanSchemaLabel(const Json* info) {
  const auto* schema = stringOf(member(info, "schema"));
  if (schema == nullptr) return "2.x";
  if (schema->find("v2.0") != std::string::npos) return "2.0";
  if (schema->find("v2.1") != std::string::npos) return "2.1";
  return "2.x";
}

}  // namespace

CollectionBuilder::CollectionBuilder(ImportContext& ctx, const Json& head) : ctx_(ctx) {
  const Json* info = member(head, "info");
  // A missing or blank name falls back to the localized untitled text, and the same string becomes
  // the collection's name.
  location_ = trimmedName(member(info, "name")).value_or(ctx.text(msg::kUntitledCollection));
  planned_.id = newUuid();
  NewCollection& collection = planned_.collection;
  collection.name = location_;
  collection.postmanId = trimmedName(member(info, "_postman_id"));
  collection.data.description = descriptionText(member(info, "description"));
  collection.data.auth = mapAuth(ctx, member(head, "auth"), AuthLevel::Collection, location_);
  collection.data.scripts = mapScripts(ctx, member(head, "event"), location_);
}

std::optional<CollectionBuilder::Added> CollectionBuilder::add(
    const Json& element, const std::optional<std::string>& parentId, std::int64_t position,
    const std::string& parentLocation) {
  ctx_.checkStop();
  return addElement(element, position, parentId, parentLocation);
}

std::optional<CollectionBuilder::Added> CollectionBuilder::addElement(
    const Json& element, std::int64_t position, const std::optional<std::string>& parentId,
    const std::string& parentLocation) {
  // An element that is not an object has no name, so the warning goes to the parent's location.
  if (!element.is_object()) {
    ctx_.addWarning(parentLocation, ctx_.text(msg::kNotAnObject));
    return std::nullopt;
  }
  const Json* children = member(element, "item");
  // An array "item" member makes a folder even when the element also has a "request".
  bool isFolder = children != nullptr && children->is_array();
  std::string name =
      trimmedName(member(element, "name"))
          .value_or(ctx_.text(isFolder ? msg::kUntitledFolder : msg::kUntitledRequest));
  std::string location = childLocation(parentLocation, name);

  if (isFolder) {
    FolderData folder;
    folder.description = descriptionText(member(element, "description"));
    folder.auth = mapAuth(ctx_, member(element, "auth"), AuthLevel::Folder, location);
    folder.scripts = mapScripts(ctx_, member(element, "event"), location);
    std::string id = ids_.next();
    // The index is read before push_back so that it addresses this item. The folder is pushed
    // before its subtree, so every parent precedes its children in planned_.items.
    std::size_t index = planned_.items.size();
    planned_.items.push_back(
        {id, PreparedItem::of(NewItem{planned_.id, parentId, name, std::move(folder),
                                      dumpObjectWithout(element, "item"), position})});
    ++folders_;
    // The children take this folder's id as parent, and their positions start again from 0.
    addItems(children, id, location);
    return Added{index, std::move(id), std::move(location)};
  }
  // An element with neither an item array nor a request member is dropped with a warning.
  if (member(element, "request") == nullptr) {
    ctx_.addWarning(location, ctx_.text(msg::kNeitherFolderNorRequest));
    return std::nullopt;
  }
  // mapRequest adds to fileReferences_, which finish reports once for the whole collection.
  RequestData request = mapRequest(ctx_, element, location, fileReferences_);
  std::string id = ids_.next();
  std::size_t index = planned_.items.size();
  planned_.items.push_back(
      {id, PreparedItem::of(NewItem{planned_.id, parentId, name, std::move(request),
                                    dumpJson(element), position})});
  ++requests_;
  return Added{index, std::move(id), std::move(location)};
}

void CollectionBuilder::addItems(const Json* items, const std::optional<std::string>& parentId,
                                 const std::string& parentLocation) {
  if (items == nullptr || !items->is_array()) return;
  std::int64_t position = 0;
  for (const auto& element : *items) {
    ctx_.checkStop();
    if (isItemPlaceholder(element)) {
      // Built here and let go as soon as the item and its subtree are stored.
      Json loaded = loadItem(ctx_.documentText(), element);
      // Position advances even when addElement drops the element, so skipped elements leave gaps.
      // For example, [request, 5, request] gets positions 0 and 2.
      addElement(loaded, position++, parentId, parentLocation);
    } else {
      addElement(element, position++, parentId, parentLocation);
    }
  }
}

void CollectionBuilder::place(std::size_t index, std::int64_t position) {
  // No bounds check is made; index must be one returned in Added by this builder.
  planned_.items[index].item.sort = position;
}

// Slot i receives the item that was at order[i]. For A,B,C with order [2,0,1], start 0 saves A,
// moves C into 0 and B into 2, then puts A into 1, giving C,A,B. order must be a permutation with
// one entry per planned item, or the indexing goes out of range.
void CollectionBuilder::reorder(const std::vector<std::size_t>& order) {
  // In place, one cycle of the permutation at a time: a second deque of thousands of rows would
  // be held beside the first.
  auto& items = planned_.items;
  std::vector<bool> done(items.size(), false);
  for (std::size_t start = 0; start < items.size(); ++start) {
    if (done[start]) continue;
    PlannedItem first = std::move(items[start]);
    std::size_t at = start;
    while (order[at] != start) {
      items[at] = std::move(items[order[at]]);
      done[at] = true;
      at = order[at];
    }
    items[at] = std::move(first);
    done[at] = true;
  }
}

void CollectionBuilder::finish(const Json& collection, std::string_view schemaLabel) {
  // File references are counted while requests are mapped and warned about once here, with the
  // count filled in.
  if (fileReferences_ > 0) {
    ctx_.addWarning(location_,
                    ctx_.text(msg::kFileReferences, "n", std::to_string(fileReferences_)));
  }
  CollectionData& data = planned_.collection.data;
  data.variables = mapCollectionVariables(member(collection, "variable"));
  planned_.collection.postmanRaw = dumpObjectWithout(collection, "item");

  Json entry = Json::object();
  entry["id"] = planned_.id;
  entry["name"] = location_;
  // A non-empty schemaLabel from a converter takes precedence over the label read from
  // info.schema.
  entry["schema"] = schemaLabel.empty() ? postmanSchemaLabel(member(collection, "info"))
                                        : std::string(schemaLabel);
  entry["folders"] = folders_;
  entry["requests"] = requests_;
  entry["variables"] = data.variables.size();
  entry["source"] = ctx_.sourceName();
  entry["duplicate"] = false;
  planned_.entry = std::move(entry);
  // planned_ is moved away here, so the builder must not plan anything after finish.
  ctx_.plan(std::move(planned_));
}

void importCollection(ImportContext& ctx, const Json& collection, std::string_view schemaLabel) {
  CollectionBuilder builder(ctx, collection);
  builder.addItems(member(collection, "item"), std::nullopt, builder.location());
  builder.finish(collection, schemaLabel);
}

}  // namespace qd::postman
