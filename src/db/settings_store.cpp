#include "db/settings_store.h"

#include <SQLiteCpp/Statement.h>

namespace qd {

std::optional<std::string> kvGet(SQLite::Database& db, const std::string& key) {
  SQLite::Statement query(db, "SELECT value FROM kv WHERE key = ?");
  query.bind(1, key);
  if (!query.executeStep()) return std::nullopt;
  return query.getColumn(0).getString();
}

void kvSet(SQLite::Database& db, const std::string& key, const std::string& value) {
  SQLite::Statement upsert(
      db, "INSERT INTO kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  upsert.bind(1, key);
  upsert.bind(2, value);
  upsert.exec();
}

}  // namespace qd
