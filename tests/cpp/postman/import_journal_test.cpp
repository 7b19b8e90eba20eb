// Large imports are written through a rollback journal and the database returns to WAL mode
// (postman/import_run.h).
#include <gtest/gtest.h>

#include <filesystem>

#include "db/database.h"
#include "postman/import_run.h"
#include "postman/import_test_support.h"

namespace qd::test {
namespace {

// A collection just past the threshold: one request carries a long description.
std::string largeCollection() {
  Json collection = smallCollection("Large", "large-1");
  collection["item"].push_back(
      Json{{"name", "Long"}, {"request", {{"url", "https://x.test/long"}, {"description", ""}}}});
  std::string text = dumpJson(collection);
  std::string filler(postman::kLargeImportBytes, 'x');
  auto at = text.find(R"("description":"")");
  text.insert(at + std::string(R"("description":")").size(), filler);
  return text;
}

// The log's file keeps its size after a checkpoint: what the run wrote through it shows.
std::uintmax_t walBytes(TestApp& app) {
  std::error_code error;
  auto size = std::filesystem::file_size(app.dataDir + "/" + kDbFileName + "-wal", error);
  return error ? 0 : size;
}

std::string journalMode(TestApp& app) {
  return app.state->db.with(
      [](SQLite::Database& db) { return db.execAndGet("PRAGMA journal_mode").getString(); });
}

std::int64_t cacheSize(TestApp& app) {
  return app.state->db.with(
      [](SQLite::Database& db) { return db.execAndGet("PRAGMA cache_size").getInt64(); });
}

TEST(ImportJournal, LargeImportIsStoredWholeAndLeavesWalMode) {
  TestApp app;
  std::string text = largeCollection();
  ASSERT_GE(text.size(), postman::kLargeImportBytes);
  std::string path = app.ownDir->file("large.postman_collection.json");
  writeFile(path, text);
  std::int64_t cache = cacheSize(app);

  Json report = app.ok("import_paths", Json{{"paths", {path}}});
  ASSERT_EQ(report["collections"].size(), 1u);
  EXPECT_EQ(report["collections"][0]["requests"], 2);
  EXPECT_EQ(journalMode(app), "wal");
  EXPECT_EQ(cacheSize(app), cache);
  EXPECT_LT(walBytes(app), postman::kLargeImportBytes);
  auto rows = itemsOf(app, report["collections"][0]["id"]);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].data["description"].get<std::string>().size(), postman::kLargeImportBytes);

  // Pasted text takes the same way; the database is readable from a fresh connection, whole.
  report = app.ok("import_text", Json{{"text", text}});
  EXPECT_TRUE(report["collections"][0]["duplicate"].get<bool>());
  EXPECT_EQ(journalMode(app), "wal");
  SQLite::Database reader(app.dataDir + "/" + kDbFileName, SQLite::OPEN_READONLY);
  EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM items").getInt64(), 4);
  EXPECT_EQ(reader.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// A file well below the threshold whose rows pass it: the description is stored in the request
// document and again in its Postman text.
TEST(ImportJournal, SmallInputThatStoresMuchTakesTheRollbackJournal) {
  TestApp app;
  Json collection = smallCollection("Wide", "wide-1");
  collection["item"].push_back(
      Json{{"name", "Wide"},
           {"request",
            {{"url", "https://x.test/wide"},
             {"description", std::string(postman::kLargeImportBytes / 2 + 4096, 'x')}}}});
  std::string text = dumpJson(collection);
  ASSERT_LT(text.size(), postman::kLargeImportBytes);
  std::string path = app.ownDir->file("wide.postman_collection.json");
  writeFile(path, text);

  Json report = app.ok("import_paths", Json{{"paths", {path}}});
  ASSERT_EQ(report["collections"].size(), 1u);
  EXPECT_EQ(journalMode(app), "wal");
  EXPECT_LT(walBytes(app), postman::kLargeImportBytes / 2);
  auto rows = itemsOf(app, report["collections"][0]["id"]);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].data["description"].get<std::string>().size(),
            postman::kLargeImportBytes / 2 + 4096);
}

TEST(ImportJournal, AnotherOpenConnectionKeepsTheRunInWal) {
  TestApp app;
  std::string text = largeCollection();
  // A reader in the middle of a read keeps the journal mode from changing.
  SQLite::Database reader(app.dataDir + "/" + kDbFileName, SQLite::OPEN_READONLY);
  SQLite::Statement open(reader, "SELECT id FROM environments");
  ASSERT_TRUE(open.executeStep());

  Json report = app.ok("import_text", Json{{"text", text}});
  ASSERT_EQ(report["collections"].size(), 1u);
  EXPECT_EQ(journalMode(app), "wal");
  EXPECT_GT(walBytes(app), postman::kLargeImportBytes);
  open.reset();
  EXPECT_EQ(reader.execAndGet("SELECT COUNT(*) FROM items").getInt64(), 2);
}

}  // namespace
}  // namespace qd::test
