#pragma once

#include <SQLiteCpp/Database.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "lib/json.h"

namespace qd {

// The history keeps the newest rows only, and bodies only up to this size (larger ones read back
// as "not found" from history; the finished-execution store may still hold them).
inline constexpr std::int64_t kHistoryKeep = 1000;
inline constexpr std::size_t kHistoryBodyLimit = 2097152;

// The values of one send as the history stores them. Every function here expects the caller to
// hold the database lock (Db::with).
struct HistoryRow {
  std::optional<std::string> itemId;
  std::optional<std::string> name;
  std::string method;  // as sent: trimmed, upper-cased, "GET" when empty
  std::string url;
  std::optional<std::int64_t> status;   // null for an error row
  std::optional<double> durationMs;     // timings.total, null when an error has no timings
  std::optional<std::int64_t> size;     // body size in bytes, null for an error row
  std::optional<std::string> error;     // the error message, null for a success row
  std::string request;                  // canonical JSON text of the RequestData
  std::optional<std::string> response;  // ResponseMeta JSON text (historyId null), null on error
  // The body bytes; a view the caller keeps alive for the call. Bodies above kHistoryBodyLimit
  // are stored as null, so the whole body may be passed.
  std::optional<std::string_view> body;
};

// Inserts the row stamped with the current time, then trims the table to the newest kHistoryKeep
// rows by id, in one transaction. Returns the new id. A failing trim throws although the row
// stays (it is committed all the same).
std::int64_t insertHistory(Connection& db, const HistoryRow& row);

// Summary (HistoryEntry JSON) of rows newest first: limit null gives 200, otherwise clamped to
// 1..1000; before restricts to ids below it.
Json listHistory(SQLite::Database& db, std::optional<std::int64_t> limit,
                 std::optional<std::int64_t> before);

// {entry, request, response, hasBody}; throws AppError::notFound("history entry", id).
Json getHistory(SQLite::Database& db, std::int64_t id);

// The stored body bytes; nullopt when there is no such row or its body is null.
std::optional<std::string> historyBody(SQLite::Database& db, std::int64_t id);

void deleteHistory(SQLite::Database& db, std::int64_t id);
void clearHistory(SQLite::Database& db);

}  // namespace qd
