#include "commands/app_state.h"
#include "commands/command_table.h"
#include "export/collection_export.h"
#include "export/environment_export.h"
#include "export/export_source.h"
#include "lib/replace_file.h"

namespace qd {

namespace {

// The JSON is built under the lock so it is one consistent picture of the workspace; the file is
// written after the lock is released so a slow disk never holds up other commands.
CommandOutput exportCollectionCommand(const Json& args, AppState& state) {
  auto id = args["id"].get<std::string>();
  std::string text = state.db.with([&](SQLite::Database& db) {
    return dumpJsonPretty(exportCollection(readExportCollection(db, id)));
  });
  replaceFile(args["path"].get<std::string>(), text);
  return Json(nullptr);
}

CommandOutput exportEnvironmentCommand(const Json& args, AppState& state) {
  auto id = args["id"].get<std::string>();
  std::string text = state.db.with([&](SQLite::Database& db) {
    return dumpJsonPretty(exportEnvironment(readExportEnvironment(db, id)));
  });
  replaceFile(args["path"].get<std::string>(), text);
  return Json(nullptr);
}

}  // namespace

void addExportCommands(std::vector<Command>& table) {
  table.push_back({"export_collection",
                   RunOn::Blocking,
                   {{"id", ArgType::String}, {"path", ArgType::String}},
                   exportCollectionCommand});
  table.push_back({"export_environment",
                   RunOn::Blocking,
                   {{"id", ArgType::String}, {"path", ArgType::String}},
                   exportEnvironmentCommand});
}

}  // namespace qd
