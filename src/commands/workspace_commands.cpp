/*
 * Turns workspace commands into database work on collections, requests and folders. Each handler
 * first pulls its arguments and parses any document, then does its write and the read that builds
 * the answer inside one state.db.with call. Creates and saves answer with the record or item
 * summary just stored. Moves and duplicates answer with every item summary. A not-found row
 * becomes an AppError thrown from inside that call, so the follow-up read never runs.
 */
#include "commands/app_state.h"
#include "commands/command_args.h"
#include "commands/command_table.h"
#include "db/collection_store.h"
#include "db/documents/field_reader.h"
#include "db/item_duplicate.h"
#include "db/item_move.h"
#include "db/item_store.h"
#include "db/item_summaries.h"
#include "db/workspace_load.h"
#include "lib/app_error.h"

namespace qd {

namespace {

// Documents are read before the lock is taken: a wrongly typed key fails with nothing written.

CommandOutput loadWorkspaceCommand(const Json&, AppState& state) {
  // The whole workspace is read in one hold of the database; the command takes no arguments.
  return state.db.with([](SQLite::Database& db) { return loadWorkspace(db); });
}

CommandOutput getRequestCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  return state.db.with([&](SQLite::Database& db) { return readRequestRecord(db, id); });
}

CommandOutput getFolderCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  return state.db.with([&](SQLite::Database& db) { return readFolderRecord(db, id); });
}

CommandOutput createCollectionCommand(const Json& args, AppState& state) {
  // The collection's data starts as its default and is replaced only when the optional `data`
  // argument is present and parses.
  NewCollection collection{stringArg(args, "name"), {}, std::nullopt, std::nullopt};
  if (const Json* data = optionalArg(args, "data")) {
    collection.data = CollectionData::fromJson(*data, "data");
  }
  return state.db.with([&](SQLite::Database& db) {
    // The new id is read back at once, so the answer is the stored record rather than the input
    // echoed.
    auto id = insertCollection(db, collection);
    return readCollection(db, id).toRecord();
  });
}

CommandOutput saveCollectionCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  auto name = stringArg(args, "name");
  auto data = CollectionData::fromJson(args.at("data"), "data");
  return state.db.with([&](SQLite::Database& db) {
    // A false return means no row had that id; the throw ends the call before any read.
    if (!updateCollection(db, id, name, data)) throw AppError::notFound("collection", id);
    return readCollection(db, id).toRecord();
  });
}

CommandOutput reorderCollectionsCommand(const Json& args, AppState& state) {
  std::vector<std::string> ids;
  const Json& list = args.at("ids");
  // Every element is checked before any write: an element such as ids[2] = 5 fails the call with
  // that position named, and nothing is reordered.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string()) throwWrongType(list[i], "a string", "ids[" + std::to_string(i) + "]");
    ids.push_back(list[i].get<std::string>());
  }
  state.db.with([&](SQLite::Database& db) { reorderCollections(db, ids); });
  return Json(nullptr);
}

CommandOutput createRequestCommand(const Json& args, AppState& state) {
  // RequestData::fromJson runs while the aggregate is built, so a malformed `data` throws with the
  // field named before the database is reached; parentId may be absent.
  NewItem item{stringArg(args, "collectionId"),
               optionalStringArg(args, "parentId"),
               stringArg(args, "name"),
               RequestData::fromJson(args.at("data"), "data"),
               std::nullopt,
               std::nullopt};
  return state.db.with([&](SQLite::Database& db) {
    auto id = insertItem(db, item);
    return readItemSummary(db, id);
  });
}

// Same path as create_request, but the document is always an empty FolderData and no `data`
// argument is taken.
CommandOutput createFolderCommand(const Json& args, AppState& state) {
  NewItem item{stringArg(args, "collectionId"),
               optionalStringArg(args, "parentId"),
               stringArg(args, "name"),
               FolderData{},
               std::nullopt,
               std::nullopt};
  return state.db.with([&](SQLite::Database& db) {
    auto id = insertItem(db, item);
    return readItemSummary(db, id);
  });
}

CommandOutput saveRequestCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  auto name = stringArg(args, "name");
  auto data = RequestData::fromJson(args.at("data"), "data");
  return state.db.with([&](SQLite::Database& db) {
    // As with collections, a missing request becomes a not-found error naming the id.
    if (!updateRequest(db, id, name, data)) throw AppError::notFound("request", id);
    return readItemSummary(db, id);
  });
}

CommandOutput saveFolderCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  auto name = stringArg(args, "name");
  auto data = FolderData::fromJson(args.at("data"), "data");
  return state.db.with([&](SQLite::Database& db) {
    if (!updateFolder(db, id, name, data)) throw AppError::notFound("folder", id);
    return readItemSummary(db, id);
  });
}

CommandOutput renameNodeCommand(const Json& args, AppState& state) {
  auto kind = stringArg(args, "kind");
  auto id = stringArg(args, "id");
  auto name = stringArg(args, "name");
  state.db.with([&](SQLite::Database& db) {
    // Only "collection" is told apart; any other kind is passed to renameItem.
    if (kind == "collection") {
      renameCollection(db, id, name);
    } else {
      renameItem(db, id, name);
    }
  });
  return Json(nullptr);
}

CommandOutput deleteNodeCommand(const Json& args, AppState& state) {
  auto kind = stringArg(args, "kind");
  auto id = stringArg(args, "id");
  state.db.with([&](SQLite::Database& db) {
    // As in rename_node, any kind other than "collection" deletes an item.
    if (kind == "collection") {
      deleteCollection(db, id);
    } else {
      deleteItem(db, id);
    }
  });
  return Json(nullptr);
}

CommandOutput moveItemCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  auto collectionId = stringArg(args, "collectionId");
  auto parentId = optionalStringArg(args, "parentId");
  // The router has already checked `index` as an UnsignedInteger, so it is read as unsigned here.
  auto index = args.at("index").get<std::uint64_t>();
  return state.db.with([&](SQLite::Database& db) {
    moveItem(db, id, collectionId, parentId, index);
    // The summaries are read after the move in the same hold, so they already show the new
    // position.
    return readItemSummaries(db);
  });
}

CommandOutput duplicateItemCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  // The language has its own lock, never held together with the database's.
  Lang lang = state.language.get();
  // The copy's id and the full summary list come from the same hold, so the list already contains
  // the copy.
  return state.db.with([&](SQLite::Database& db) {
    Json result = Json::object();
    result["id"] = duplicateItem(db, id, lang);
    result["items"] = readItemSummaries(db);
    return result;
  });
}

}  // namespace

// Every command here runs on the worker pool. A `data` argument is typed Any so that the document
// readers judge its shape and name the field in their errors.
void addWorkspaceCommands(std::vector<Command>& table) {
  using enum ArgType;
  table.push_back({"load_workspace", RunOn::Worker, {}, loadWorkspaceCommand});
  table.push_back({"get_request", RunOn::Worker, {{"id", String}}, getRequestCommand});
  table.push_back({"get_folder", RunOn::Worker, {{"id", String}}, getFolderCommand});
  table.push_back({"create_collection",
                   RunOn::Worker,
                   {{"name", String}, {"data", Any, true}},
                   createCollectionCommand});
  table.push_back({"save_collection",
                   RunOn::Worker,
                   {{"id", String}, {"name", String}, {"data", Any}},
                   saveCollectionCommand});
  table.push_back(
      {"reorder_collections", RunOn::Worker, {{"ids", Array}}, reorderCollectionsCommand});
  table.push_back(
      {"create_request",
       RunOn::Worker,
       {{"collectionId", String}, {"parentId", String, true}, {"name", String}, {"data", Any}},
       createRequestCommand});
  table.push_back({"create_folder",
                   RunOn::Worker,
                   {{"collectionId", String}, {"parentId", String, true}, {"name", String}},
                   createFolderCommand});
  table.push_back({"save_request",
                   RunOn::Worker,
                   {{"id", String}, {"name", String}, {"data", Any}},
                   saveRequestCommand});
  table.push_back({"save_folder",
                   RunOn::Worker,
                   {{"id", String}, {"name", String}, {"data", Any}},
                   saveFolderCommand});
  table.push_back({"rename_node",
                   RunOn::Worker,
                   {{"kind", String}, {"id", String}, {"name", String}},
                   renameNodeCommand});
  table.push_back(
      {"delete_node", RunOn::Worker, {{"kind", String}, {"id", String}}, deleteNodeCommand});
  table.push_back({"move_item",
                   RunOn::Worker,
                   {{"id", String},
                    {"collectionId", String},
                    {"parentId", String, true},
                    {"index", UnsignedInteger}},
                   moveItemCommand});
  table.push_back({"duplicate_item", RunOn::Worker, {{"id", String}}, duplicateItemCommand});
}

}  // namespace qd
