/*
 * Reads and writes rows of the collections table with a statement prepared on each call, on the
 * connection the caller passes in. Writes store the CollectionData document as text and stamp
 * millisecond times. Every read goes through the shared column list kColumns and rowFrom, so the
 * SELECT order and rowFrom's column indexes must change together. Insertion places a collection
 * after the current largest sort, and reorderCollections later overwrites sort values from a list
 * of ids.
 */
#include "db/collection_store.h"

#include <SQLiteCpp/Statement.h>

#include "db/sql_columns.h"
#include "lib/app_error.h"
#include "lib/clock.h"
#include "lib/random.h"

namespace qd {

namespace {

// The column order fixes the indexes rowFrom reads: id 0, name 1, sort 2, data 3, postman_id 4,
// postman_raw 5.
constexpr const char* kColumns =
    "SELECT id, name, sort, data, postman_id, postman_raw FROM collections";

// Expects a query over kColumns that has just stepped onto a row; the data text goes through
// fromStored, so unreadable text gives the default document instead of an error.
CollectionRow rowFrom(SQLite::Statement& query) {
  return CollectionRow{
      query.getColumn(0).getString(), query.getColumn(1).getString(),
      query.getColumn(2).getInt64(),  CollectionData::fromStored(query.getColumn(3).getString()),
      optionalText(query, 4),         optionalText(query, 5)};
}

}  // namespace

Json CollectionRow::toRecord() const {
  // The Postman columns are left out of the record.
  Json record = Json::object();
  record["id"] = id;
  record["name"] = name;
  record["sort"] = sort;
  record["data"] = data.toJson();
  return record;
}

std::string insertCollection(SQLite::Database& db, const NewCollection& collection) {
  std::string id = newUuid();
  insertCollection(db, collection, id);
  return id;
}

void insertCollection(SQLite::Database& db, const NewCollection& collection,
                      const std::string& id) {
  // One timestamp serves both created_at and updated_at, so a new row has them equal.
  auto now = nowMillis();
  // MAX over an empty table is NULL, so COALESCE gives the first collection 0; with sorts 0, 3 and
  // 7 the next is 8, and gaps left by deletes are not refilled.
  auto sort = db.execAndGet("SELECT COALESCE(MAX(sort) + 1, 0) FROM collections").getInt64();
  SQLite::Statement insert(db,
                           "INSERT INTO collections (id, name, sort, data, postman_id, "
                           "postman_raw, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, id);
  insert.bind(2, collection.name);
  insert.bind(3, sort);
  insert.bind(4, collection.data.toText());
  bindOptional(insert, 5, collection.postmanId);
  bindOptional(insert, 6, collection.postmanRaw);
  insert.bind(7, now);
  insert.bind(8, now);
  insert.exec();
}

bool collectionExists(SQLite::Database& db, const std::string& id) {
  SQLite::Statement query(db, "SELECT 1 FROM collections WHERE id = ?");
  query.bind(1, id);
  // executeStep is true only when a row came back, so the result is whether the id is present.
  return query.executeStep();
}

std::optional<CollectionRow> findCollection(SQLite::Database& db, const std::string& id) {
  SQLite::Statement query(db, std::string(kColumns) + " WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return rowFrom(query);
}

CollectionRow readCollection(SQLite::Database& db, const std::string& id) {
  auto row = findCollection(db, id);
  if (!row) throw AppError::notFound("collection", id);
  return std::move(*row);
}

std::vector<CollectionRow> listCollections(SQLite::Database& db) {
  // created_at breaks ties between equal sort values, which can occur when unlisted collections
  // keep their old positions after a reorder.
  SQLite::Statement query(db, std::string(kColumns) + " ORDER BY sort, created_at");
  std::vector<CollectionRow> rows;
  while (query.executeStep()) rows.push_back(rowFrom(query));
  return rows;
}

bool updateCollection(SQLite::Database& db, const std::string& id, const std::string& name,
                      const CollectionData& data) {
  SQLite::Statement update(
      db, "UPDATE collections SET name = ?, data = ?, updated_at = ? WHERE id = ?");
  update.bind(1, name);
  update.bind(2, data.toText());
  update.bind(3, nowMillis());
  update.bind(4, id);
  // exec returns the number of changed rows; zero means the id matched nothing.
  return update.exec() > 0;
}

void renameCollection(SQLite::Database& db, const std::string& id, const std::string& name) {
  SQLite::Statement update(db, "UPDATE collections SET name = ?, updated_at = ? WHERE id = ?");
  update.bind(1, name);
  update.bind(2, nowMillis());
  update.bind(3, id);
  update.exec();
}

void deleteCollection(SQLite::Database& db, const std::string& id) {
  SQLite::Statement remove(db, "DELETE FROM collections WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
}

void reorderCollections(SQLite::Database& db, const std::vector<std::string>& ids) {
  SQLite::Statement update(db, "UPDATE collections SET sort = ? WHERE id = ?");
  for (std::size_t position = 0; position < ids.size(); ++position) {
    update.bind(1, static_cast<std::int64_t>(position));
    update.bind(2, ids[position]);
    update.exec();
    // Reset lets the one prepared statement run again; both parameters are bound anew on each
    // pass, so nothing from the previous id carries over.
    update.reset();
  }
}

}  // namespace qd
