/*
 * Plans environment and globals documents and later applies those plans inside the run's
 * transaction. An environment becomes a new row whose report entry gets its id only when it is
 * inserted. A globals document instead merges its variables, by key, into the workspace's single
 * globals row. Both kinds share the same variable mapping and the same shape of report entry.
 */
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
    // Non-object entries are skipped, so the reported count covers only mapped rows.
    if (!element.is_object()) continue;
    Variable row;
    row.key = textOf(member(element, "key"));
    row.value = textOf(member(element, "value"));
    const Json* enabled = member(element, "enabled");
    // A variable is disabled only by an explicit boolean false. A missing or non-boolean "enabled"
    // counts as enabled.
    row.enabled = enabled == nullptr || !enabled->is_boolean() || enabled->get<bool>();
    const auto* type = stringOf(member(element, "type"));
    // Only the exact type "secret" marks a value secret.
    row.secret = type != nullptr && *type == "secret";
    row.description = descriptionText(member(element, "description"));
    out.push_back(std::move(row));
  }
  return out;
}

Json entryOf(const std::string& id, const std::string& name, std::size_t variables, bool isGlobal,
             const std::string& source) {
  Json entry = Json::object();
  entry["id"] = id;
  entry["name"] = name;
  entry["variables"] = variables;
  entry["isGlobal"] = isGlobal;
  entry["source"] = source;
  return entry;
}

}  // namespace

void importEnvironment(ImportContext& ctx, const Json& document, bool isGlobals) {
  std::vector<Variable> rows = environmentVariables(document);
  if (isGlobals) {
    // A globals plan carries no name; the name in the report comes from the localized globals text
    // when it is applied.
    ctx.plan(PlannedGlobals{std::move(rows), ctx.sourceName()});
    return;
  }
  std::string name =
      trimmedName(member(document, "name")).value_or(ctx.text(msg::kUntitledEnvironment));
  std::size_t count = rows.size();
  PlannedEnvironment planned{NewEnvironment{name, std::move(rows), dumpJson(document)},
                             entryOf("", name, count, false, ctx.sourceName())};
  ctx.plan(std::move(planned));
}

void applyEnvironment(SQLite::Database& db, ImportContext& ctx, PlannedEnvironment& planned) {
  planned.entry["id"] = insertEnvironment(db, planned.environment);
  ctx.addEnvironment(std::move(planned.entry));
}

void applyGlobals(SQLite::Database& db, ImportContext& ctx, const PlannedGlobals& planned) {
  // The row is ensured first, so failing to find it afterwards is treated as not found.
  ensureGlobalsRow(db);
  auto globals = findGlobals(db);
  if (!globals) throw AppError::notFound("environment", "globals");
  std::vector<Variable> merged = std::move(globals->variables);
  // An existing key is replaced by the whole imported row, and new keys are appended in import
  // order. Existing keys absent from the import are kept. So [a, b] merged with [b', c] gives [a,
  // b', c], and a key repeated in the import ends with its last row.
  for (const auto& row : planned.variables) {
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
  // The count reported is the number of imported rows, not the size of the merged list.
  ctx.addEnvironment(entryOf(globals->id, ctx.text(msg::kGlobals), planned.variables.size(), true,
                             planned.source));
}

}  // namespace qd::postman
