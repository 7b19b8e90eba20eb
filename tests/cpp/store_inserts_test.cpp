#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "db/collection_store.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "support/test_app.h"

namespace qd {
namespace {

using test::TestApp;

// The importer's path: insert helpers inside the caller's own transaction, Postman text kept.
TEST(StoreInserts, ImportKeepsPostmanTextAndGivenPositions) {
  TestApp app;
  app.state->db.with([&](SQLite::Database& db) {
    inTransaction(db, [&] {
      NewCollection collection{"Imported", {}, "pm-id", R"({"info":{"name":"Imported"}})"};
      auto c = insertCollection(db, collection);
      RequestData request;
      request.url = "http://h";
      auto folder = insertItem(db, {c, std::nullopt, "F", FolderData{}, R"({"item":[]})", 0});
      insertItem(db, {c, folder, "R", request, R"({"request":{}})", 2});
      // Without a position it goes after the largest one.
      auto last = insertItem(db, {c, folder, "R2", RequestData{}, std::nullopt, std::nullopt});
      EXPECT_EQ(findItemPlace(db, last)->sort, 3);

      auto env =
          insertEnvironment(db, {"Env", {Variable{"k", "v", true, true, "d"}}, R"({"id":"x"})"});
      auto row = findEnvironment(db, env);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->postmanRaw, R"({"id":"x"})");
      EXPECT_EQ(row->sort, 0);
      EXPECT_EQ(dumpJson(row->toRecord()["variables"]),
                R"([{"key":"k","value":"v","enabled":true,"secret":true,"description":"d"}])");

      auto stored = readCollection(db, c);
      EXPECT_EQ(stored.postmanId, "pm-id");
      EXPECT_EQ(stored.postmanRaw, R"({"info":{"name":"Imported"}})");
      auto items = listCollectionItems(db, c);
      ASSERT_EQ(items.size(), 3u);
      EXPECT_EQ(items[0].postmanRaw, R"({"item":[]})");
      EXPECT_EQ(items[1].name, "R");
      EXPECT_EQ(items[1].sort, 2);
      EXPECT_EQ(RequestData::fromStored(items[1].data).url, "http://h");
      EXPECT_EQ(findGlobals(db)->id, "globals");
    });
  });
  auto workspace = app.ok("load_workspace");
  EXPECT_EQ(workspace["items"].size(), 3u);
  EXPECT_EQ(workspace["items"][0]["auth"]["type"], "inherit");
}

TEST(StoreInserts, ARollbackLeavesNothing) {
  TestApp app;
  EXPECT_THROW(app.state->db.with([&](SQLite::Database& db) {
    inTransaction(db, [&] {
      auto c = insertCollection(db, {"C", {}, std::nullopt, std::nullopt});
      insertItem(db, {c, std::nullopt, "ok", FolderData{}, std::nullopt, std::nullopt});
      insertItem(
          db, {c, std::string("no-such-parent"), "bad", FolderData{}, std::nullopt, std::nullopt});
    });
  }),
               AppError);
  auto workspace = app.ok("load_workspace");
  EXPECT_EQ(workspace["collections"], Json::array());
  EXPECT_EQ(workspace["items"], Json::array());
}

TEST(StoreTimestamps, InsertsShareOneTimeAndSavesMoveUpdatedAt) {
  TestApp app;
  auto c = app.ok("create_collection", {{"name", "C"}})["id"].get<std::string>();
  auto r =
      app.ok("create_request", {{"collectionId", c}, {"name", "r"}, {"data", Json::object()}})["id"]
          .get<std::string>();
  auto times = [&](const std::string& table, const std::string& id) {
    return app.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db, "SELECT created_at, updated_at FROM " + table + " WHERE id = ?");
      q.bind(1, id);
      EXPECT_TRUE(q.executeStep());
      return std::make_pair(q.getColumn(0).getInt64(), q.getColumn(1).getInt64());
    });
  };
  auto [created, updated] = times("items", r);
  EXPECT_EQ(created, updated);
  EXPECT_GT(created, 1600000000000);
  app.state->db.with([&](SQLite::Database& db) {
    db.exec(
        "UPDATE items SET created_at = 5, updated_at = 5; UPDATE collections SET updated_at = 5");
  });
  app.ok("save_request", {{"id", r}, {"name", "r"}, {"data", Json::object()}});
  EXPECT_EQ(times("items", r).first, 5);
  EXPECT_GT(times("items", r).second, 5);
  app.ok("rename_node", {{"kind", "collection"}, {"id", c}, {"name", "D"}});
  EXPECT_GT(times("collections", c).second, 5);
  auto copy = app.ok("duplicate_item", {{"id", r}})["id"].get<std::string>();
  auto [copyCreated, copyUpdated] = times("items", copy);
  EXPECT_EQ(copyCreated, copyUpdated);
  EXPECT_GT(copyCreated, 5);
}

}  // namespace
}  // namespace qd
