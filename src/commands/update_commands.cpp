#include "commands/app_state.h"
#include "commands/command_table.h"

namespace qd {

namespace {

Updates::Emit statusEvents(AppState& state) {
  return [&state](const Json& status) { state.events.emit("update-status", status); };
}

CommandOutput updateStatus(const Json&, AppState& state) {
  return state.updates.status().toJson();
}

CommandOutput updateCheck(const Json&, AppState& state) {
  return state.updates.check(statusEvents(state)).toJson();
}

CommandOutput updateInstall(const Json&, AppState& state) {
  // On success the process is replaced and this never answers.
  state.updates.install();
  return Json(nullptr);
}

}  // namespace

void addUpdateCommands(std::vector<Command>& table) {
  table.push_back({"update_status", RunOn::Inline, {}, updateStatus});
  // A blocking HTTPS fetch (up to 30 s to connect): never on the small pool of quick commands.
  table.push_back({"update_check", RunOn::Blocking, {}, updateCheck});
  table.push_back({"update_install", RunOn::Inline, {}, updateInstall});
}

}  // namespace qd
