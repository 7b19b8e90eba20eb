/*
 * Stores environments in the environments table using prepared SQLite statements on a connection
 * the caller passes in. Every read selects the same six columns and builds the row with rowFrom.
 * rowFrom decodes the variables text leniently, and writes encode variables with variablesToText.
 * The globals row is told apart only by is_global: inserts always set it to 0, and the delete does
 * not remove a row where it is 1.
 */
#include "db/environment_store.h"

#include <SQLiteCpp/Statement.h>

#include "db/sql_columns.h"
#include "lib/clock.h"
#include "lib/random.h"

namespace qd {

namespace {

// rowFrom reads these columns by position, so this list and rowFrom must change together.
constexpr const char* kColumns =
    "SELECT id, name, is_global, sort, variables, postman_raw FROM environments";

// Column 4 goes through variablesFromStored, so an unreadable variables text yields an empty list
// instead of failing the read.
EnvironmentRow rowFrom(SQLite::Statement& query) {
  return EnvironmentRow{query.getColumn(0).getString(),
                        query.getColumn(1).getString(),
                        query.getColumn(2).getInt() != 0,
                        query.getColumn(3).getInt64(),
                        variablesFromStored(query.getColumn(4).getString()),
                        optionalText(query, 5)};
}

std::optional<EnvironmentRow> findOne(SQLite::Database& db, const std::string& where,
                                      const std::string* id) {
  // The condition is joined into the statement text, and the id is bound only when given. LIMIT 1
  // returns the first row that matches.
  SQLite::Statement query(db, std::string(kColumns) + " WHERE " + where + " LIMIT 1");
  if (id != nullptr) query.bind(1, *id);
  if (!query.executeStep()) return std::nullopt;
  return rowFrom(query);
}

}  // namespace

Json EnvironmentRow::toRecord() const {
  Json record = Json::object();
  record["id"] = id;
  record["name"] = name;
  record["isGlobal"] = isGlobal;
  record["sort"] = sort;
  record["variables"] = variablesToJson(variables);
  return record;
}

std::string insertEnvironment(SQLite::Database& db, const NewEnvironment& environment) {
  std::string id = newUuid();
  auto now = nowMillis();
  // With no rows MAX is NULL and COALESCE gives -1, so the first row gets sort 0; with sorts -1
  // and 3 present the new row gets 4.
  auto sort = db.execAndGet("SELECT COALESCE(MAX(sort), -1) + 1 FROM environments").getInt64();
  SQLite::Statement insert(db,
                           "INSERT INTO environments (id, name, is_global, sort, variables, "
                           "postman_raw, created_at, updated_at) VALUES (?, ?, 0, ?, ?, ?, ?, ?)");
  insert.bind(1, id);
  insert.bind(2, environment.name);
  insert.bind(3, sort);
  insert.bind(4, variablesToText(environment.variables));
  bindOptional(insert, 5, environment.postmanRaw);
  insert.bind(6, now);
  insert.bind(7, now);
  insert.exec();
  return id;
}

std::optional<EnvironmentRow> findEnvironment(SQLite::Database& db, const std::string& id) {
  return findOne(db, "id = ?", &id);
}

std::optional<EnvironmentRow> findGlobals(SQLite::Database& db) {
  return findOne(db, "is_global = 1", nullptr);
}

std::vector<EnvironmentRow> listEnvironments(SQLite::Database& db) {
  SQLite::Statement query(db, std::string(kColumns) + " ORDER BY is_global DESC, sort, created_at");
  std::vector<EnvironmentRow> rows;
  while (query.executeStep()) rows.push_back(rowFrom(query));
  return rows;
}

bool updateEnvironment(SQLite::Database& db, const std::string& id, const std::string& name,
                       const std::vector<Variable>& variables) {
  SQLite::Statement update(
      db, "UPDATE environments SET name = ?, variables = ?, updated_at = ? WHERE id = ?");
  update.bind(1, name);
  update.bind(2, variablesToText(variables));
  update.bind(3, nowMillis());
  update.bind(4, id);
  // exec returns the number of changed rows, so 0 means no row had the id.
  return update.exec() > 0;
}

void deleteEnvironment(SQLite::Database& db, const std::string& id) {
  SQLite::Statement remove(db, "DELETE FROM environments WHERE id = ? AND is_global = 0");
  remove.bind(1, id);
  remove.exec();
}

}  // namespace qd
