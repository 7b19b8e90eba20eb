/*
 * Opens the program's SQLite file, configures the connection, brings the schema to the current
 * version and puts the connection behind Db's lock. Each migration is a script that runs in its
 * own transaction and records its number in user_version. migrate therefore runs only the scripts
 * newer than the file's value, and a failed script leaves the file at its last complete version.
 * rollbackIfOpen is the shared cleanup for scripts, transactions and the lock's recovery, and
 * rethrowAsAppError turns library exceptions raised inside the lock into AppError.
 */
#include "db/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include "lib/clock.h"
#include "lib/json.h"

namespace qd {

namespace {

// Schema version 1: items cascade with their collection and with their parent item, so with
// foreign_keys on, deleting a collection or folder removes everything beneath it.
constexpr const char* kMigration1 = R"sql(
BEGIN;
CREATE TABLE collections (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  sort INTEGER NOT NULL DEFAULT 0,
  data TEXT NOT NULL,
  postman_id TEXT,
  postman_raw TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE items (
  id TEXT PRIMARY KEY,
  collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE,
  parent_id TEXT REFERENCES items(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('folder', 'request')),
  name TEXT NOT NULL,
  sort INTEGER NOT NULL DEFAULT 0,
  method TEXT,
  url TEXT,
  data TEXT NOT NULL,
  postman_raw TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX items_collection ON items(collection_id);
CREATE INDEX items_parent ON items(parent_id);
CREATE TABLE environments (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  is_global INTEGER NOT NULL DEFAULT 0,
  sort INTEGER NOT NULL DEFAULT 0,
  variables TEXT NOT NULL,
  postman_raw TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  created_at INTEGER NOT NULL,
  item_id TEXT,
  name TEXT,
  method TEXT NOT NULL,
  url TEXT NOT NULL,
  status INTEGER,
  duration_ms REAL,
  size INTEGER,
  error TEXT,
  request TEXT NOT NULL,
  response TEXT,
  body BLOB
);
CREATE TABLE kv (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
PRAGMA user_version = 1;
COMMIT;
)sql";

// Version 2 adds the cookie table, holding one cookie per domain, path and name as its primary key
// requires.
constexpr const char* kMigration2 = R"sql(
BEGIN;
CREATE TABLE cookies (
  domain TEXT NOT NULL,
  include_subdomains INTEGER NOT NULL DEFAULT 0,
  path TEXT NOT NULL,
  secure INTEGER NOT NULL DEFAULT 0,
  expires INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  http_only INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (domain, path, name)
);
PRAGMA user_version = 2;
COMMIT;
)sql";

void runScript(SQLite::Database& db, const char* script) {
  try {
    db.exec(script);
  } catch (...) {
    // exec stops at the first failing statement and leaves the script's transaction open; rolling
    // back keeps the connection usable and user_version unchanged.
    rollbackIfOpen(db);
    throw;
  }
}

// The file holds tokens and passwords: create it readable by the user only. SQLite gives its
// -wal and -shm files the same permissions.
void createPrivateFile(const std::string& path) {
  // O_EXCL makes creation fail with EEXIST when the file already exists, so an existing file keeps
  // its permissions and contents.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno == EEXIST) return;
  throw AppError::io(errno);
}

}  // namespace

void rollbackIfOpen(SQLite::Database& db) noexcept {
  // sqlite3_get_autocommit returns zero only while a transaction is open, so ROLLBACK is sent only
  // then, and its result is ignored so the function stays noexcept.
  if (sqlite3_get_autocommit(db.getHandle()) == 0) {
    sqlite3_exec(db.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

[[noreturn]] void rethrowAsAppError() {
  try {
    // Rethrows the exception currently being handled, so this may be called only from inside a
    // catch block.
    throw;
  } catch (const SQLite::Exception& e) {
    throw AppError::database(e.what());
  } catch (const nlohmann::json::exception& e) {
    throwJsonError(e, {});
  }
}

void ensureGlobalsRow(SQLite::Database& db) {
  // WHERE NOT EXISTS turns the insert into a no-op once any global row exists, so it can run on
  // every open; sort -1 places the globals row below any sort of 0 or more.
  SQLite::Statement insert(db,
                           "INSERT INTO environments (id, name, is_global, sort, variables, "
                           "created_at, updated_at) SELECT 'globals', 'Globals', 1, -1, '[]', ?, ? "
                           "WHERE NOT EXISTS (SELECT 1 FROM environments WHERE is_global = 1)");
  auto now = static_cast<std::int64_t>(nowMillis());
  insert.bind(1, now);
  insert.bind(2, now);
  insert.exec();
}

void migrate(SQLite::Database& db) {
  // A new file reports 0, so both scripts run; a version-1 file runs only the second.
  int version = db.execAndGet("PRAGMA user_version").getInt();
  if (version < 1) runScript(db, kMigration1);
  if (version < 2) runScript(db, kMigration2);
  ensureGlobalsRow(db);
}

std::unique_ptr<Connection> openDatabase(const std::string& dir) {
  // An empty dir puts the file in the working directory.
  std::string path = dir.empty() ? kDbFileName : dir + "/" + kDbFileName;
  // The file is created before SQLite opens it, so SQLite finds it already at 0600 and does not
  // create it with default permissions.
  createPrivateFile(path);
  try {
    // NOMUTEX drops SQLite's own connection mutex, leaving serialization to Db's single lock.
    auto db = std::make_unique<Connection>(
        path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI |
                  SQLite::OPEN_NOMUTEX);
    sqlite3_extended_result_codes(db->getHandle(), 1);
    // Waits up to 5000 ms for another holder of the file's lock before failing as busy.
    db->setBusyTimeout(5000);
    db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = NORMAL");
    db->exec("PRAGMA foreign_keys = ON");
    // Large trees overflow SQLite's 2 MiB default page cache: duplicating a folder with 10,000
    // descendants spends most of its time re-reading index pages. 64 MiB is taken only as used.
    db->exec("PRAGMA cache_size = -65536");
    migrate(*db);
    return db;
  } catch (const SQLite::Exception& e) {
    throw AppError::database(e.what());
  }
}

Db::Db(std::unique_ptr<Connection> connection)
    : guarded_("Database lock is poisoned", std::move(connection)) {
  // SQLite keeps every statement atomic, so once no transaction is open the file holds only what
  // was committed, whatever the holder was doing when it failed.
  guarded_.setRecovery([](std::unique_ptr<Connection>& db) {
    rollbackIfOpen(*db);
    // The lock counts as poisoned only when the rollback left a transaction open.
    return sqlite3_get_autocommit(db->getHandle()) != 0;
  });
}

}  // namespace qd
