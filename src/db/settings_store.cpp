/*
 * Reads and writes text values by key in the kv table, each function a single statement on the
 * caller's connection.
 */
#include "db/settings_store.h"

#include <SQLiteCpp/Statement.h>

namespace qd {

std::optional<std::string> kvGet(SQLite::Database& db, const std::string& key) {
  SQLite::Statement query(db, "SELECT value FROM kv WHERE key = ?");
  query.bind(1, key);
  if (!query.executeStep()) return std::nullopt;
  return query.getColumn(0).getString();
}

// Inserts a new key or replaces an existing key's value in one statement, so nothing can come
// between a read and a write.
void kvSet(SQLite::Database& db, const std::string& key, const std::string& value) {
  SQLite::Statement upsert(
      db, "INSERT INTO kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  upsert.bind(1, key);
  upsert.bind(2, value);
  upsert.exec();
}

// A missing key deletes nothing and is not an error.
void kvDelete(SQLite::Database& db, const std::string& key) {
  SQLite::Statement remove(db, "DELETE FROM kv WHERE key = ?");
  remove.bind(1, key);
  remove.exec();
}

// An empty prefix matches every key, because its length is 0 and substr of length 0 equals the
// empty blob. The comparison is case-sensitive.
std::vector<std::string> kvKeys(SQLite::Database& db, const std::string& prefix) {
  // Compared as bytes rather than with LIKE, so "%" and "_" in a prefix mean themselves.
  SQLite::Statement query(db,
                          "SELECT key FROM kv WHERE substr(CAST(key AS BLOB), 1, "
                          "length(CAST(?1 AS BLOB))) = CAST(?1 AS BLOB) ORDER BY key");
  query.bind(1, prefix);
  std::vector<std::string> keys;
  while (query.executeStep()) keys.push_back(query.getColumn(0).getString());
  return keys;
}

}  // namespace qd
