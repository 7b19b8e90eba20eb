/*
 * Gathers the page's start-up data into one object: collection and environment records from their
 * stores, and the item summaries, each read by its own query on the caller's connection.
 */
#include "db/workspace_load.h"

#include "db/collection_store.h"
#include "db/environment_store.h"
#include "db/item_summaries.h"

namespace qd {

Json loadWorkspace(SQLite::Database& db) {
  Json collections = Json::array();
  for (const auto& row : listCollections(db)) collections.push_back(row.toRecord());
  Json environments = Json::array();
  for (const auto& row : listEnvironments(db)) environments.push_back(row.toRecord());
  Json workspace = Json::object();
  workspace["collections"] = std::move(collections);
  workspace["items"] = readItemSummaries(db);
  workspace["environments"] = std::move(environments);
  return workspace;
}

}  // namespace qd
