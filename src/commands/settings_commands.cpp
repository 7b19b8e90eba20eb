#include "commands/app_state.h"
#include "commands/command_table.h"
#include "db/settings_store.h"

namespace qd {

namespace {

CommandOutput kvGetCommand(const Json& args, AppState& state) {
  auto key = args["key"].get<std::string>();
  auto value = state.db.with([&](SQLite::Database& db) { return kvGet(db, key); });
  return value ? Json(*value) : Json(nullptr);
}

CommandOutput kvSetCommand(const Json& args, AppState& state) {
  auto key = args["key"].get<std::string>();
  auto value = args["value"].get<std::string>();
  state.db.with([&](SQLite::Database& db) { kvSet(db, key, value); });
  return Json(nullptr);
}

}  // namespace

void addSettingsCommands(std::vector<Command>& table) {
  table.push_back({"kv_get", RunOn::Worker, {{"key", ArgType::String}}, kvGetCommand});
  table.push_back(
      {"kv_set", RunOn::Worker, {{"key", ArgType::String}, {"value", ArgType::String}}, kvSetCommand});
}

}  // namespace qd
