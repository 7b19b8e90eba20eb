/*
 * Page commands that list, fetch, delete and clear sent-request history, each on a Worker thread.
 * Integer arguments go through optionalInteger, which treats missing or null as nothing and clamps
 * values above the signed 64-bit range. The handlers pass them to the history store inside
 * state.db.with.
 */
#include "commands/app_state.h"
#include "commands/command_table.h"
#include "http/history_store.h"

namespace qd {

namespace {

std::optional<std::int64_t> optionalInteger(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  // Beyond the 64-bit range every clamp and comparison gives the same answer as the largest value.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) return INT64_MAX;
  return it->get<std::int64_t>();
}

CommandOutput historyListCommand(const Json& args, AppState& state) {
  // Both are optional; missing or null reaches listHistory as nullopt.
  auto limit = optionalInteger(args, "limit");
  auto before = optionalInteger(args, "before");
  return state.db.with([&](SQLite::Database& db) { return listHistory(db, limit, before); });
}

CommandOutput historyGetCommand(const Json& args, AppState& state) {
  // id is a required integer the Router has checked, so the optional is never empty here.
  auto id = *optionalInteger(args, "id");
  return state.db.with([&](SQLite::Database& db) { return getHistory(db, id); });
}

CommandOutput historyDeleteCommand(const Json& args, AppState& state) {
  auto id = *optionalInteger(args, "id");
  state.db.with([&](SQLite::Database& db) { deleteHistory(db, id); });
  return Json(nullptr);
}

CommandOutput historyClearCommand(const Json&, AppState& state) {
  state.db.with([](SQLite::Database& db) { clearHistory(db); });
  return Json(nullptr);
}

}  // namespace

void addHistoryCommands(std::vector<Command>& table) {
  table.push_back({"history_list",
                   RunOn::Worker,
                   {{"limit", ArgType::Integer, true}, {"before", ArgType::Integer, true}},
                   historyListCommand});
  table.push_back({"history_get", RunOn::Worker, {{"id", ArgType::Integer}}, historyGetCommand});
  table.push_back(
      {"history_delete", RunOn::Worker, {{"id", ArgType::Integer}}, historyDeleteCommand});
  table.push_back({"history_clear", RunOn::Worker, {}, historyClearCommand});
}

}  // namespace qd
