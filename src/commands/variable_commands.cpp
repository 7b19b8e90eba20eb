/*
 * Answers variable_usage with the places variables are used across one collection and all its
 * items. One locked read takes the collection's data and its item list together. One
 * VariableUsageCounter is then fed the collection and each item's parsed document. Its results
 * come back as a JSON array in the order the counter gives them.
 */
#include "commands/app_state.h"
#include "commands/command_args.h"
#include "commands/command_table.h"
#include "db/collection_store.h"
#include "db/item_store.h"
#include "variables/variable_usage.h"

namespace qd {

namespace {

CommandOutput variableUsageCommand(const Json& args, AppState& state) {
  auto collectionId = stringArg(args, "collectionId");
  auto [collection, items] = state.db.with([&](SQLite::Database& db) {
    auto row = readCollection(db, collectionId);
    return std::make_pair(std::move(row.data), listCollectionItems(db, collectionId));
  });
  // The documents are read and scanned after the lock is released.
  VariableUsageCounter counter;
  counter.add(collection);
  for (const auto& item : items) {
    // Only the kind "folder" is parsed as a folder; every other kind goes through
    // RequestData::fromStored.
    if (item.kind == "folder") {
      counter.add(FolderData::fromStored(item.data));
    } else {
      counter.add(RequestData::fromStored(item.data));
    }
  }
  Json out = Json::array();
  for (const auto& usage : counter.result()) out.push_back(usage.toJson());
  return out;
}

}  // namespace

void addVariableCommands(std::vector<Command>& table) {
  table.push_back(
      {"variable_usage", RunOn::Worker, {{"collectionId", ArgType::String}}, variableUsageCommand});
}

}  // namespace qd
