#include "commands/app_state.h"
#include "commands/command_table.h"
#include "lib/invalid_argument.h"
#include "postman/import_run.h"

namespace qd {

namespace {

std::vector<std::string> pathList(const Json& paths) {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const auto& path : paths) {
    if (!path.is_string()) {
      throw InvalidArgument("paths", std::string("invalid type: ") + jsonTypeName(path) +
                                         ", expected a string in the list");
    }
    out.push_back(path.get<std::string>());
  }
  return out;
}

// Reading and mapping happen before the database lock is taken, so sends and other commands go on
// meanwhile; only the finished rows are written under it. The language is read first: the two
// locks are never held together.
CommandOutput importPathsCommand(const Json& args, AppState& state) {
  auto paths = pathList(args["paths"]);
  Lang lang = state.language.get();
  postman::ImportContext plan = postman::planPaths(lang, paths, &state.stopping);
  return state.db.with([&](SQLite::Database& db) { return postman::applyImport(db, plan); });
}

CommandOutput importTextCommand(const Json& args, AppState& state) {
  const auto& text = args["text"].get_ref<const std::string&>();
  Lang lang = state.language.get();
  postman::ImportContext plan = postman::planText(lang, text, &state.stopping);
  return state.db.with([&](SQLite::Database& db) { return postman::applyImport(db, plan); });
}

}  // namespace

void addImportCommands(std::vector<Command>& table) {
  table.push_back(
      {"import_paths", RunOn::Blocking, {{"paths", ArgType::Array}}, importPathsCommand});
  table.push_back({"import_text", RunOn::Blocking, {{"text", ArgType::String}}, importTextCommand});
}

}  // namespace qd
