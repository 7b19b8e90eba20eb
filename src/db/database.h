#pragma once

#include <SQLiteCpp/Database.h>

#include <memory>
#include <string>
#include <utility>

#include "db/connection.h"
#include "lib/guarded.h"
#include "lib/json.h"

namespace qd {

inline constexpr int kSchemaVersion = 2;
inline constexpr const char* kDbFileName = "quenderby.db";

// Opens (or creates) quenderby.db in dir, sets the connection up and migrates it to the current
// schema, ensuring the globals row. Failures are AppError::database (or ::io for the file).
std::unique_ptr<Connection> openDatabase(const std::string& dir);

// Runs the numbered migrations from the file's user_version, then ensures the globals row.
void migrate(SQLite::Database& db);
// Inserts the globals environment unless some row already has is_global = 1.
void ensureGlobalsRow(SQLite::Database& db);

// The one connection behind one mutex. Every command takes it for the span of its statements.
class Db {
 public:
  explicit Db(std::unique_ptr<Connection> connection);
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Runs f(connection) holding the lock. SQLite and JSON library errors leave as AppError (they
  // are ordinary failures). Any other exception rolls back a transaction f left open; it poisons
  // the lock only when that rollback fails.
  template <class F>
  decltype(auto) with(F&& f) {
    return guarded_.with([&](std::unique_ptr<Connection>& db) -> decltype(auto) {
      return translateErrors([&]() -> decltype(auto) { return std::forward<F>(f)(*db); });
    });
  }

  bool poisoned() const { return guarded_.poisoned(); }

 private:
  template <class G>
  static decltype(auto) translateErrors(G&& g);

  Guarded<std::unique_ptr<Connection>> guarded_;
};

// Library exceptions thrown inside a lock are converted here, where the lock still knows they are
// ordinary failures rather than broken invariants.
[[noreturn]] void rethrowAsAppError();

template <class G>
decltype(auto) Db::translateErrors(G&& g) {
  try {
    return std::forward<G>(g)();
  } catch (const AppError&) {
    throw;
  } catch (const SQLite::Exception&) {
    rethrowAsAppError();
  } catch (const nlohmann::json::exception&) {
    rethrowAsAppError();
  }
}

// Runs f inside a deferred transaction: commits when f returns, rolls back (when a transaction is
// still open) when it throws, and rethrows the first failure.
template <class F>
decltype(auto) inTransaction(SQLite::Database& db, F&& f);

void rollbackIfOpen(SQLite::Database& db) noexcept;

template <class F>
decltype(auto) inTransaction(SQLite::Database& db, F&& f) {
  db.exec("BEGIN DEFERRED");
  try {
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      db.exec("COMMIT");
    } else {
      auto result = f();
      db.exec("COMMIT");
      return result;
    }
  } catch (...) {
    rollbackIfOpen(db);
    throw;
  }
}

}  // namespace qd
