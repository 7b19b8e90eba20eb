/*
 * Page commands that create, save and delete environments, each run on a Worker thread. Create and
 * save write the row and read it back inside the same db.with call. Their answer is therefore the
 * stored record, and a row that cannot be found becomes a not-found error.
 */
#include "commands/app_state.h"
#include "commands/command_args.h"
#include "commands/command_table.h"
#include "db/environment_store.h"
#include "lib/app_error.h"

namespace qd {

namespace {

CommandOutput createEnvironmentCommand(const Json& args, AppState& state) {
  // The environment starts with no variables and nullopt in its third field.
  NewEnvironment environment{stringArg(args, "name"), {}, std::nullopt};
  if (const Json* variables = optionalArg(args, "variables")) {
    // Variables are parsed only when present and non-null; otherwise the environment is created
    // without any.
    environment.variables = variablesFromJson(*variables, "variables");
  }
  return state.db.with([&](SQLite::Database& db) {
    auto id = insertEnvironment(db, environment);
    auto row = findEnvironment(db, id);
    if (!row) throw AppError::notFound("environment", id);
    return row->toRecord();
  });
}

CommandOutput saveEnvironmentCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  auto name = stringArg(args, "name");
  auto variables = variablesFromJson(args.at("variables"), "variables");
  return state.db.with([&](SQLite::Database& db) {
    // A false result from updateEnvironment is answered as not found before any read.
    if (!updateEnvironment(db, id, name, variables)) throw AppError::notFound("environment", id);
    auto row = findEnvironment(db, id);
    if (!row) throw AppError::notFound("environment", id);
    return row->toRecord();
  });
}

CommandOutput deleteEnvironmentCommand(const Json& args, AppState& state) {
  auto id = stringArg(args, "id");
  // Answers null once deleteEnvironment returns.
  state.db.with([&](SQLite::Database& db) { deleteEnvironment(db, id); });
  return Json(nullptr);
}

}  // namespace

void addEnvironmentCommands(std::vector<Command>& table) {
  using enum ArgType;
  table.push_back({"create_environment",
                   RunOn::Worker,
                   {{"name", String}, {"variables", Any, true}},
                   createEnvironmentCommand});
  table.push_back({"save_environment",
                   RunOn::Worker,
                   {{"id", String}, {"name", String}, {"variables", Any}},
                   saveEnvironmentCommand});
  table.push_back(
      {"delete_environment", RunOn::Worker, {{"id", String}}, deleteEnvironmentCommand});
}

}  // namespace qd
