/*
 * Offers a string key-value store as four commands: get, set, delete, and list the keys under a
 * prefix. Each handler reads its string arguments, then makes one call to the settings store
 * inside state.db.with, so the store is touched only while the database is held. No call depends
 * on another having run first, and each answers JSON null except get and keys.
 */
#include "commands/app_state.h"
#include "commands/command_table.h"
#include "db/settings_store.h"

namespace qd {

namespace {

CommandOutput kvGetCommand(const Json& args, AppState& state) {
  auto key = args["key"].get<std::string>();
  auto value = state.db.with([&](SQLite::Database& db) { return kvGet(db, key); });
  // A key with no stored value answers JSON null rather than an error.
  return value ? Json(*value) : Json(nullptr);
}

CommandOutput kvSetCommand(const Json& args, AppState& state) {
  auto key = args["key"].get<std::string>();
  auto value = args["value"].get<std::string>();
  state.db.with([&](SQLite::Database& db) { kvSet(db, key, value); });
  return Json(nullptr);
}

CommandOutput kvDeleteCommand(const Json& args, AppState& state) {
  auto key = args["key"].get<std::string>();
  state.db.with([&](SQLite::Database& db) { kvDelete(db, key); });
  return Json(nullptr);
}

CommandOutput kvKeysCommand(const Json& args, AppState& state) {
  auto prefix = args["prefix"].get<std::string>();
  auto keys = state.db.with([&](SQLite::Database& db) { return kvKeys(db, prefix); });
  // The keys returned by kvKeys are wrapped as a JSON array.
  return Json(keys);
}

}  // namespace

// All four run on the worker pool and take only string arguments, which the router checks before a
// handler runs.
void addSettingsCommands(std::vector<Command>& table) {
  table.push_back({"kv_get", RunOn::Worker, {{"key", ArgType::String}}, kvGetCommand});
  table.push_back(
      {"kv_set", RunOn::Worker, {{"key", ArgType::String}, {"value", ArgType::String}}, kvSetCommand});
  table.push_back({"kv_delete", RunOn::Worker, {{"key", ArgType::String}}, kvDeleteCommand});
  table.push_back({"kv_keys", RunOn::Worker, {{"prefix", ArgType::String}}, kvKeysCommand});
}

}  // namespace qd
