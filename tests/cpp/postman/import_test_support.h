/*
 * Helpers shared by the Postman import tests. They load fixture files from the source tree, build
 * collection documents as JSON (a one-request collection or a large foldered one), and read back
 * what an import stored. itemsOf and countRows both query the app's database through its with()
 * callback, so they see the rows present at the moment of the call. itemNamed then picks one row
 * out of an itemsOf result.
 */
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <optional>
#include <string>

#include "lib/json.h"
#include "support/test_app.h"

namespace qd::test {

// QD_SOURCE_DIR is not defined here, so the build must supply it; fixtures are then read from the
// source tree wherever the test binary runs.
inline std::string fixturePath(const std::string& name) {
  return std::string(QD_SOURCE_DIR) + "/tests/fixtures/postman/" + name;
}

// Reads the file as raw bytes. A missing file gives an empty string instead of an error, because
// the failed stream yields no characters.
inline std::string readFixture(const std::string& name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file at path with exactly these bytes; binary mode leaves line endings
// untranslated.
inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A minimal v2.1 collection; id empty leaves out the Postman id.
inline Json smallCollection(const std::string& name, const std::string& id = {}) {
  Json info = {{"name", name},
               {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}};
  if (!id.empty()) info["_postman_id"] = id;
  // The single item uses the short form, where request is a bare URL string.
  return Json{{"info", info},
              {"item", Json::array({Json{{"name", "Ping"}, {"request", "https://x.test/ping"}}})}};
}

// A collection of many requests in folders of a hundred: reading and mapping it takes a while,
// which tests of what runs beside an import need.
inline std::string manyRequestsCollection(int requests) {
  // Starts from a small collection so that info and its Postman id are already in place, then
  // drops its one Ping item.
  Json collection = smallCollection("Many", "many-1");
  collection["item"] = Json::array();
  for (int i = 0; i < requests; ++i) {
    // A new folder opens at every hundredth request, and each request goes into the last folder,
    // so 250 requests give folders 0, 1 and 2 holding 100, 100 and 50.
    if (i % 100 == 0) {
      collection["item"].push_back(
          Json{{"name", "Folder " + std::to_string(i / 100)}, {"item", Json::array()}});
    }
    // Each request has a method, a URL with a {{v}} reference, one header and a raw body, which
    // gives mapping work on every field.
    collection["item"].back()["item"].push_back(
        Json{{"name", "Request " + std::to_string(i)},
             {"request",
              {{"method", "POST"},
               {"url", "https://x.test/items/" + std::to_string(i) + "?q={{v}}"},
               {"header", Json::array({Json{{"key", "Accept"}, {"value", "application/json"}}})},
               {"body", {{"mode", "raw"}, {"raw", "{\"n\": " + std::to_string(i) + "}"}}}}}});
  }
  return dumpJson(collection);
}

// One row of the items table as itemsOf reads it. parentId, method and url are empty optionals
// where the column is NULL, and postmanRaw is an empty string where its column is NULL.
struct ItemRow {
  std::string id;
  std::optional<std::string> parentId;
  std::string kind, name;
  long long sort = 0;
  std::optional<std::string> method, url;
  // Holds the column parsed as JSON, so a stored data value that is not JSON makes itemsOf throw.
  Json data;
  std::string postmanRaw;
};

// The items of a collection in tree order of insertion (created_at, then rowid).
inline std::vector<ItemRow> itemsOf(TestApp& app, const std::string& collectionId) {
  return app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "SELECT id, parent_id, kind, name, sort, method, url, data, postman_raw "
                        "FROM items WHERE collection_id = ? ORDER BY rowid");
    q.bind(1, collectionId);
    std::vector<ItemRow> rows;
    // Reads column i as a string, or nothing when it is NULL, which keeps missing values distinct
    // from empty ones.
    auto optional = [&](int i) -> std::optional<std::string> {
      if (q.getColumn(i).isNull()) return std::nullopt;
      return q.getColumn(i).getString();
    };
    while (q.executeStep()) {
      rows.push_back({q.getColumn(0).getString(), optional(1), q.getColumn(2).getString(),
                      q.getColumn(3).getString(), q.getColumn(4).getInt64(), optional(5),
                      optional(6), Json::parse(q.getColumn(7).getString()),
                      q.getColumn(8).isNull() ? "" : q.getColumn(8).getString()});
    }
    return rows;
  });
}

// Returns the first row with that name, so later rows with the same name are never reached. The
// returned reference points into rows, which must outlive it.
inline const ItemRow& itemNamed(const std::vector<ItemRow>& rows, const std::string& name) {
  for (const auto& row : rows) {
    if (row.name == name) return row;
  }
  throw std::runtime_error("no item " + name);
}

// Runs a query that yields one integer, such as a COUNT(*), and returns the first column of its
// first row.
inline long long countRows(TestApp& app, const std::string& sql) {
  return app.state->db.with([&](SQLite::Database& db) { return db.execAndGet(sql).getInt64(); });
}

}  // namespace qd::test
