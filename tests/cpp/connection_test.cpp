/*
 * Checks that a statement leased from Connection::prepared is reset and unbound when the lease
 * goes out of scope, so the next lease of the same SQL starts clean, even after it threw.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/connection.h"

namespace qd {
namespace {

// Counts the statements on the handle that have been stepped but not yet reset.
int busyStatements(Connection& db) {
  int busy = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db.getHandle(), nullptr); s != nullptr;
       s = sqlite3_next_stmt(db.getHandle(), s)) {
    if (sqlite3_stmt_busy(s)) ++busy;
  }
  return busy;
}

TEST(Connection, KeptStatementIsResetAndUnboundWhenTheLeaseEnds) {
  Connection db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3)");

  {
    auto query = db.prepared("SELECT v FROM t WHERE v >= ? ORDER BY v");
    query->bind(1, 2);
    // Two rows match, so one step leaves the statement mid-read and busy.
    ASSERT_TRUE(query->executeStep());  // left half-read on purpose
    EXPECT_EQ(query->getColumn(0).getInt(), 2);
    EXPECT_EQ(busyStatements(db), 1);
  }
  EXPECT_EQ(busyStatements(db), 0);  // no read left open behind the caller's back

  // The same statement again: from the start, and the old binding gone (NULL matches nothing).
  auto again = db.prepared("SELECT v FROM t WHERE v >= ? ORDER BY v");
  EXPECT_FALSE(again->executeStep());
}

TEST(Connection, StatementThatFailedIsUsableAgain) {
  Connection db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("CREATE TABLE t (v INTEGER UNIQUE)");
  constexpr const char* kInsert = "INSERT INTO t VALUES (?)";
  {
    auto insert = db.prepared(kInsert);
    insert->bind(1, 1);
    insert->exec();
  }
  {
    // The same value again breaks the UNIQUE constraint, so exec throws inside this lease.
    auto insert = db.prepared(kInsert);
    insert->bind(1, 1);
    EXPECT_THROW(insert->exec(), SQLite::Exception);
  }
  // After the failure, the same SQL is leased again and inserts normally, giving two rows.
  auto insert = db.prepared(kInsert);
  insert->bind(1, 2);
  insert->exec();
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM t").getInt(), 2);
}

}  // namespace
}  // namespace qd
