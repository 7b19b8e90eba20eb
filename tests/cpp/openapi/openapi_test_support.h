/*
 * Helpers shared by the OpenAPI import tests. They build fixture paths and read fixture text under
 * the source tree's tests/fixtures, read a collection's stored data straight from the app's SQLite
 * database, and turn key-value rows, warnings and item lists into compact forms that compare
 * directly.
 */
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <string>
#include <vector>

#include "lib/json.h"
#include "postman/import_test_support.h"
#include "support/test_app.h"

namespace qd::test {

inline std::string fixtureFile(const std::string& relative) {
  return std::string(QD_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

inline std::string fixtureText(const std::string& relative) {
  std::ifstream in(fixtureFile(relative), std::ios::binary);
  // Reads the whole file in binary mode, so line endings stay exactly as stored.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Json collectionData(TestApp& app, const std::string& id) {
  return app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT data FROM collections WHERE id = ?");
    q.bind(1, id);
    // The result of executeStep is not checked, so a collection with this id must exist before
    // column 0 is read.
    q.executeStep();
    return Json::parse(q.getColumn(0).getString());
  });
}

inline Json kv(const std::string& key, const std::string& value, bool enabled = true,
               const std::string& description = {}) {
  Json row{{"key", key}, {"value", value}, {"enabled", enabled}};
  // description is added only when it is not empty, matching stored rows that have no description
  // key.
  if (!description.empty()) row["description"] = description;
  return row;
}

// The warnings of a report as "location: message" lines, in order.
inline std::vector<std::string> warningLines(const Json& report) {
  std::vector<std::string> out;
  for (const auto& warning : report["warnings"]) {
    out.push_back(warning["location"].get<std::string>() + ": " +
                  warning["message"].get<std::string>());
  }
  return out;
}

inline std::vector<std::string> itemNames(const std::vector<ItemRow>& rows) {
  std::vector<std::string> out;
  // Prefixes each name with the row's kind, giving entries such as folder stock or request Health.
  for (const auto& row : rows) out.push_back(row.kind + " " + row.name);
  return out;
}

}  // namespace qd::test
