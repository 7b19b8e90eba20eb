/*
 * Opens databases in temporary folders through openDatabase and checks the result: schema version
 * 2, WAL journal, foreign keys on, a file readable only by its owner, and exactly one globals
 * environment. Other tests fake older and newer version numbers to show that only the missing
 * cookies table is added, and that a newer file keeps its version. Reopening is checked to change
 * nothing, deletes to cascade down the item tree, and inTransaction to roll back when its body
 * throws.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "db/database.h"
#include "support/temp_dir.h"

namespace qd {
namespace {

int userVersion(SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); }

// Lists tables or indexes by name, leaving out SQLite's own sqlite_ entries, in name order.
std::vector<std::string> names(SQLite::Database& db, const char* type) {
  SQLite::Statement q(db,
                      "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                      "ORDER BY name");
  q.bind(1, type);
  std::vector<std::string> out;
  while (q.executeStep()) out.push_back(q.getColumn(0).getString());
  return out;
}

struct EnvRow {
  std::string id, name;
  int isGlobal, sort;
  std::string variables;
};

// Reads every environments row as raw column values.
std::vector<EnvRow> environments(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT id, name, is_global, sort, variables FROM environments");
  std::vector<EnvRow> rows;
  while (q.executeStep()) {
    rows.push_back({q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getInt(),
                    q.getColumn(3).getInt(), q.getColumn(4).getString()});
  }
  return rows;
}

TEST(Database, NewFileGetsTheWholeSchemaAndOnlyTheGlobalsRow) {
  test::TempDir dir;
  auto db = openDatabase(dir.path());
  EXPECT_EQ(userVersion(*db), 2);
  EXPECT_EQ(names(*db, "table"),
            (std::vector<std::string>{"collections", "cookies", "environments", "history", "items",
                                      "kv"}));
  EXPECT_EQ(names(*db, "index"), (std::vector<std::string>{"items_collection", "items_parent"}));
  auto rows = environments(*db);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, "globals");
  EXPECT_EQ(rows[0].name, "Globals");
  EXPECT_EQ(rows[0].isGlobal, 1);
  EXPECT_EQ(rows[0].sort, -1);
  EXPECT_EQ(rows[0].variables, "[]");
  EXPECT_EQ(db->execAndGet("PRAGMA journal_mode").getString(), "wal");
  EXPECT_EQ(db->execAndGet("PRAGMA foreign_keys").getInt(), 1);

  struct stat info {};
  ASSERT_EQ(stat(dir.file("quenderby.db").c_str(), &info), 0);
  // Masking with 0777 drops the file-type bits and leaves only the permission bits: owner read and
  // write.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the database holds secrets";
}

TEST(Database, VersionOneFileGainsCookiesOnly) {
  test::TempDir dir;
  {
    auto db = openDatabase(dir.path());
    // Fakes a version-1 file by dropping cookies and setting user_version 1. The kv row shows that
    // existing data survives.
    db->exec("DROP TABLE cookies; PRAGMA user_version = 1;");
    db->exec("INSERT INTO kv (key, value) VALUES ('keep', 'me')");
  }
  auto db = openDatabase(dir.path());
  EXPECT_EQ(userVersion(*db), 2);
  // The reopen adds cookies back to reach six tables and moves the version to 2.
  EXPECT_EQ(names(*db, "table").size(), 6u);
  EXPECT_EQ(db->execAndGet("SELECT value FROM kv WHERE key = 'keep'").getString(), "me");
  EXPECT_EQ(environments(*db).size(), 1u);
}

TEST(Database, NewerFileIsLeftAloneButStillGetsGlobals) {
  test::TempDir dir;
  {
    auto db = openDatabase(dir.path());
    // Version 3 is newer than this code. Reopening leaves the number alone but still re-adds the
    // deleted globals row.
    db->exec("DELETE FROM environments; PRAGMA user_version = 3;");
  }
  auto db = openDatabase(dir.path());
  EXPECT_EQ(userVersion(*db), 3);
  ASSERT_EQ(environments(*db).size(), 1u);
  EXPECT_EQ(environments(*db)[0].id, "globals");
}

TEST(Database, ReopeningChangesNothingAndKeepsARenamedGlobalsRow) {
  test::TempDir dir;
  {
    auto db = openDatabase(dir.path());
    // The globals row is renamed and re-keyed. Reopening twice adds no second row, even though no
    // row has the id "globals" any more.
    db->exec("UPDATE environments SET id = 'g2', name = 'Mine' WHERE is_global = 1");
  }
  for (int i = 0; i < 2; ++i) {
    auto db = openDatabase(dir.path());
    auto rows = environments(*db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "g2");
    EXPECT_EQ(rows[0].name, "Mine");
    EXPECT_EQ(userVersion(*db), 2);
  }
}

TEST(Database, DeletesCascadeThroughTheTree) {
  test::TempDir dir;
  auto db = openDatabase(dir.path());
  db->exec(R"sql(
    INSERT INTO collections (id, name, data, created_at, updated_at) VALUES ('c', 'C', '{}', 0, 0);
    INSERT INTO items (id, collection_id, parent_id, kind, name, data, created_at, updated_at) VALUES
      ('f1', 'c', NULL, 'folder', 'F1', '{}', 0, 0),
      ('f2', 'c', 'f1', 'folder', 'F2', '{}', 0, 0),
      ('r1', 'c', 'f2', 'request', 'R1', '{}', 0, 0),
      ('r2', 'c', NULL, 'request', 'R2', '{}', 0, 0);
  )sql");
  // Deleting f1 cascades through parent_id to f2 and r1. Deleting the collection then removes r2.
  db->exec("DELETE FROM items WHERE id = 'f1'");
  EXPECT_EQ(db->execAndGet("SELECT group_concat(id) FROM items").getString(), "r2");
  db->exec("DELETE FROM collections WHERE id = 'c'");
  EXPECT_EQ(db->execAndGet("SELECT count(*) FROM items").getInt(), 0);
  // An item whose collection does not exist breaks the foreign key.
  EXPECT_THROW(db->exec("INSERT INTO items (id, collection_id, kind, name, data, created_at, "
                        "updated_at) VALUES ('x', 'missing', 'request', 'X', '{}', 0, 0)"),
               SQLite::Exception);
}

TEST(Database, TransactionRollsBackOnFailure) {
  test::TempDir dir;
  auto db = openDatabase(dir.path());
  // The second insert repeats key 'a' and throws, so the first insert is rolled back and kv stays
  // empty. A body that succeeds commits its row.
  EXPECT_THROW(inTransaction(*db,
                             [&] {
                               db->exec("INSERT INTO kv (key, value) VALUES ('a', '1')");
                               db->exec("INSERT INTO kv (key, value) VALUES ('a', '2')");
                             }),
               SQLite::Exception);
  EXPECT_EQ(db->execAndGet("SELECT count(*) FROM kv").getInt(), 0);
  inTransaction(*db, [&] { db->exec("INSERT INTO kv (key, value) VALUES ('b', '1')"); });
  EXPECT_EQ(db->execAndGet("SELECT count(*) FROM kv").getInt(), 1);
}

}  // namespace
}  // namespace qd
