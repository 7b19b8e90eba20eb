#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/documents/variable.h"
#include "lib/json.h"

namespace qd {

// Environments and the globals row (table `environments`). None of these functions locks: they
// take the connection a caller already holds, so an import can call them in its own transaction.

struct NewEnvironment {
  std::string name;
  std::vector<Variable> variables;
  std::optional<std::string> postmanRaw;  // the imported Postman document, compact JSON
};

// Inserts a non-global environment after the largest sort of all rows (the globals row's -1
// included, so the first one gets 0) and returns its new id.
std::string insertEnvironment(SQLite::Database& db, const NewEnvironment& environment);

// A stored environment; variables that do not read as rows are an empty list.
struct EnvironmentRow {
  std::string id;
  std::string name;
  bool isGlobal = false;
  std::int64_t sort = 0;
  std::vector<Variable> variables;
  std::optional<std::string> postmanRaw;

  // The environment record the page receives: id, name, isGlobal, sort, variables.
  Json toRecord() const;
};

std::optional<EnvironmentRow> findEnvironment(SQLite::Database& db, const std::string& id);
// The row with is_global = 1 (whatever its id), if any.
std::optional<EnvironmentRow> findGlobals(SQLite::Database& db);
// The globals row first, then by sort, then by created_at.
std::vector<EnvironmentRow> listEnvironments(SQLite::Database& db);

// Replaces name and variables of any row, the globals row included; false when no row has the id.
bool updateEnvironment(SQLite::Database& db, const std::string& id, const std::string& name,
                       const std::vector<Variable>& variables);
// Deletes a non-global row; the globals row and unknown ids are left alone without an error.
void deleteEnvironment(SQLite::Database& db, const std::string& id);

}  // namespace qd
