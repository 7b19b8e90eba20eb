#include "postman/environment_import.h"

#include <algorithm>

#include "db/database.h"
#include "db/environment_store.h"
#include "lib/app_error.h"
#include "postman/import_messages.h"
#include "postman/value_rules.h"

namespace qd::postman {

namespace {

// Environment files keep keys as written and say "enabled" rather than "disabled".
std::vector<Variable> environmentVariables(const Json& document) {
  std::vector<Variable> out;
  const Json* values = member(document, "values");
  if (values == nullptr || !values->is_array()) return out;
  for (const auto& element : *values) {
    if (!element.is_object()) continue;
    Variable row;
    row.key = textOf(member(element, "key"));
    row.value = textOf(member(element, "value"));
    const Json* enabled = member(element, "enabled");
    row.enabled = enabled == nullptr || !enabled->is_boolean() || enabled->get<bool>();
    const auto* type = stringOf(member(element, "type"));
    row.secret = type != nullptr && *type == "secret";
    row.description = descriptionText(member(element, "description"));
    out.push_back(std::move(row));
  }
  return out;
}

Json entryOf(const ImportContext& ctx, const std::string& id, const std::string& name,
             std::size_t variables, bool isGlobal) {
  Json entry = Json::object();
  entry["id"] = id;
  entry["name"] = name;
  entry["variables"] = variables;
  entry["isGlobal"] = isGlobal;
  entry["source"] = ctx.sourceName();
  return entry;
}

void mergeGlobals(ImportContext& ctx, std::vector<Variable> rows) {
  SQLite::Database& db = ctx.db();
  ensureGlobalsRow(db);
  auto globals = findGlobals(db);
  if (!globals) throw AppError::notFound("environment", "globals");
  std::vector<Variable> merged = std::move(globals->variables);
  for (const auto& row : rows) {
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&](const Variable& existing) { return existing.key == row.key; });
    if (same != merged.end()) {
      *same = row;
    } else {
      merged.push_back(row);
    }
  }
  if (!updateEnvironment(db, globals->id, globals->name, merged)) {
    throw AppError::notFound("environment", globals->id);
  }
  ctx.addEnvironment(entryOf(ctx, globals->id, ctx.text(msg::kGlobals), rows.size(), true));
}

}  // namespace

void importEnvironment(ImportContext& ctx, const Json& document, bool isGlobals) {
  std::vector<Variable> rows = environmentVariables(document);
  if (isGlobals) {
    mergeGlobals(ctx, std::move(rows));
    return;
  }
  std::string name =
      trimmedName(member(document, "name")).value_or(ctx.text(msg::kUntitledEnvironment));
  std::size_t count = rows.size();
  std::string id =
      insertEnvironment(ctx.db(), NewEnvironment{name, std::move(rows), dumpJson(document)});
  ctx.addEnvironment(entryOf(ctx, id, name, count, false));
}

}  // namespace qd::postman
