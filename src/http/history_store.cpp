#include "http/history_store.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>

#include "db/documents/request_data.h"
#include "lib/app_error.h"
#include "lib/clock.h"
#include "lib/lenient_json.h"

namespace qd {

namespace {

constexpr std::int64_t kDefaultListLimit = 200;

constexpr const char* kEntryColumns =
    "id, created_at, item_id, name, method, url, status, duration_ms, size, error";

template <class T>
void bindOptional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index);
  }
}

Json textOrNull(const SQLite::Column& column) {
  return column.isNull() ? Json(nullptr) : Json(column.getString());
}

Json integerOrNull(const SQLite::Column& column) {
  return column.isNull() ? Json(nullptr) : Json(column.getInt64());
}

// HistoryEntry from the columns of kEntryColumns, starting at the statement's first column.
Json readEntry(SQLite::Statement& row) {
  Json entry = Json::object();
  entry["id"] = row.getColumn(0).getInt64();
  entry["createdAt"] = row.getColumn(1).getInt64();
  entry["itemId"] = textOrNull(row.getColumn(2));
  entry["name"] = textOrNull(row.getColumn(3));
  entry["method"] = row.getColumn(4).getString();
  entry["url"] = row.getColumn(5).getString();
  entry["status"] = integerOrNull(row.getColumn(6));
  auto duration = row.getColumn(7);
  entry["durationMs"] = duration.isNull() ? Json(nullptr) : Json(duration.getDouble());
  entry["size"] = integerOrNull(row.getColumn(8));
  entry["error"] = textOrNull(row.getColumn(9));
  return entry;
}

// Stored response text that no longer parses as an object is dropped rather than failing the read.
Json readStoredResponse(const SQLite::Column& column) {
  if (column.isNull()) return nullptr;
  std::string text = column.getString();
  auto value = parseJsonOrNothing(text);
  if (!value || !value->is_object()) return nullptr;
  return std::move(*value);
}

void undoHistorySavepoint(Connection& db) noexcept {
  sqlite3_exec(db.getHandle(), "ROLLBACK TO history_row; RELEASE history_row", nullptr, nullptr,
               nullptr);
}

// A release that commits can fail and leave the transaction open; then nothing of it stays.
void releaseHistorySavepoint(Connection& db) {
  try {
    db.exec("RELEASE history_row");
  } catch (...) {
    undoHistorySavepoint(db);
    throw;
  }
}

}  // namespace

std::int64_t insertHistory(Connection& db, const HistoryRow& row) {
  // The row and the trim share one savepoint (a transaction unless the caller has one open), so a
  // send commits, and writes the log, once. A failing trim still keeps the row: it is released
  // before the failure goes on.
  db.exec("SAVEPOINT history_row");
  std::int64_t id = 0;
  try {
    auto insert = db.prepared(
        "INSERT INTO history (created_at, item_id, name, method, url, status, duration_ms, size, "
        "error, request, response, body) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert->bind(1, static_cast<int64_t>(nowMillis()));
    bindOptional(*insert, 2, row.itemId);
    bindOptional(*insert, 3, row.name);
    insert->bind(4, row.method);
    insert->bind(5, row.url);
    if (row.status)
      insert->bind(6, static_cast<int64_t>(*row.status));
    else
      insert->bind(6);
    bindOptional(*insert, 7, row.durationMs);
    if (row.size)
      insert->bind(8, static_cast<int64_t>(*row.size));
    else
      insert->bind(8);
    bindOptional(*insert, 9, row.error);
    // No copies of the texts: the caller keeps them alive until the statement has run, and a
    // send's request and response texts are rewritten on every send.
    insert->bindNoCopy(10, row.request);
    if (row.response)
      insert->bindNoCopy(11, *row.response);
    else
      insert->bind(11);
    if (row.body && row.body->size() <= kHistoryBodyLimit) {
      // An empty view may carry a null pointer, which SQLite would store as NULL, not as no bytes.
      const char* bytes = row.body->empty() ? "" : row.body->data();
      insert->bindNoCopy(12, static_cast<const void*>(bytes), static_cast<int>(row.body->size()));
    } else {
      insert->bind(12);
    }
    insert->exec();
    id = db.getLastInsertRowid();
  } catch (...) {
    undoHistorySavepoint(db);
    throw;
  }
  try {
    auto trim = db.prepared(
        "DELETE FROM history WHERE id <= "
        "(SELECT id FROM history ORDER BY id DESC LIMIT 1 OFFSET ?)");
    trim->bind(1, static_cast<int64_t>(kHistoryKeep));
    trim->exec();
  } catch (...) {
    releaseHistorySavepoint(db);
    throw;
  }
  releaseHistorySavepoint(db);
  return id;
}

Json listHistory(SQLite::Database& db, std::optional<std::int64_t> limit,
                 std::optional<std::int64_t> before) {
  std::int64_t effective =
      limit ? std::clamp<std::int64_t>(*limit, 1, kHistoryKeep) : kDefaultListLimit;
  std::string sql = std::string("SELECT ") + kEntryColumns + " FROM history";
  if (before) sql += " WHERE id < ?";
  sql += " ORDER BY id DESC LIMIT ?";
  SQLite::Statement query(db, sql);
  int index = 1;
  if (before) query.bind(index++, static_cast<int64_t>(*before));
  query.bind(index, static_cast<int64_t>(effective));
  Json entries = Json::array();
  while (query.executeStep()) entries.push_back(readEntry(query));
  return entries;
}

Json getHistory(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db,
                          std::string("SELECT ") + kEntryColumns +
                              ", request, response, body IS NOT NULL FROM history WHERE id = ?");
  query.bind(1, static_cast<int64_t>(id));
  if (!query.executeStep()) throw AppError::notFound("history entry", std::to_string(id));
  Json detail = Json::object();
  detail["entry"] = readEntry(query);
  auto request = query.getColumn(10);
  // Rows written by older versions may not read as today's document; they open as the default.
  detail["request"] =
      RequestData::fromStored(request.isNull() ? std::string() : request.getString()).toJson();
  detail["response"] = readStoredResponse(query.getColumn(11));
  detail["hasBody"] = query.getColumn(12).getInt() != 0;
  return detail;
}

std::optional<std::string> historyBody(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT body FROM history WHERE id = ?");
  query.bind(1, static_cast<int64_t>(id));
  if (!query.executeStep()) return std::nullopt;
  auto body = query.getColumn(0);
  if (body.isNull()) return std::nullopt;
  const auto* bytes = static_cast<const char*>(body.getBlob());
  auto size = static_cast<std::size_t>(body.getBytes());
  return size == 0 ? std::string() : std::string(bytes, size);
}

void deleteHistory(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement remove(db, "DELETE FROM history WHERE id = ?");
  remove.bind(1, static_cast<int64_t>(id));
  remove.exec();
}

void clearHistory(SQLite::Database& db) {
  db.exec("DELETE FROM history");
}

}  // namespace qd
