/*
 * Tests for the store's insert helpers when they run inside a transaction the caller owns. They
 * check that Postman text, ids and given positions are kept, and that a failing insert rolls
 * everything back. They check that PreparedItem and ItemInserter hold a long request body once yet
 * return both texts whole. They also check that created_at and updated_at are set together on
 * insert and that only updated_at moves on later changes.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include <string>
#include <vector>

#include "db/collection_store.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "lib/json.h"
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
      // The folder is a root item at position 0. The request below goes inside it at position 2,
      // leaving position 1 unused.
      auto folder = insertItem(db, {c, std::nullopt, "F", FolderData{}, R"({"item":[]})", 0});
      insertItem(db, {c, folder, "R", request, R"({"request":{}})", 2});
      // Without a position it goes after the largest one.
      auto last = insertItem(db, {c, folder, "R2", RequestData{}, std::nullopt, std::nullopt});
      // Positions 0 and 2 are taken and 2 is the largest, so R2 gets 3.
      EXPECT_EQ(findItemPlace(db, last)->sort, 3);

      auto env =
          insertEnvironment(db, {"Env", {Variable{"k", "v", true, true, "d"}}, R"({"id":"x"})"});
      auto row = findEnvironment(db, env);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->postmanRaw, R"({"id":"x"})");
      // With no position given, the first environment gets sort 0.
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
      // A fresh database already holds the globals row under the id "globals".
      EXPECT_EQ(findGlobals(db)->id, "globals");
    });
  });
  // Once the transaction commits, load_workspace sees all three items. The folder, stored with
  // FolderData, reports an auth type of "inherit".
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
      // The parent id does not exist, so this insert throws AppError. inTransaction then rolls
      // back the collection and the first item as well.
      insertItem(
          db, {c, std::string("no-such-parent"), "bad", FolderData{}, std::nullopt, std::nullopt});
    });
  }),
               AppError);
  auto workspace = app.ok("load_workspace");
  EXPECT_EQ(workspace["collections"], Json::array());
  EXPECT_EQ(workspace["items"], Json::array());
}

// A prepared request holds a long body once, yet both stored texts come out whole.
TEST(StoreInserts, PreparedRowsHoldALongBodyOnceAndStoreBothTextsWhole) {
  std::string plain(400, 'a');
  // A body with newlines, a tab, quotes, an escaped quote and non-ASCII characters, made long by
  // the 400 trailing characters.
  std::string escaped = "{\n  \"name\": \"Zo\u00eb\\\"\",\t\"tag\": \"\u2603\"\n}" + plain;
  struct Case {
    const char* what;
    std::string body;
    bool inRaw;  // whether the Postman text carries the body too
    bool held;   // whether it is held once
  };
  // Long bodies that the Postman text also carries are held once. A short body is not held, and
  // neither is a body the Postman text does not contain.
  std::vector<Case> cases = {
      {"long plain body", plain, true, true},
      {"long body with escapes and non-ASCII", escaped, true, true},
      {"short body", "{\"a\":1}", true, false},
      {"Postman text without the body", plain, false, false},
  };
  TestApp app;
  app.state->db.with([&](SQLite::Database& db) {
    inTransaction(db, [&] {
      auto c = insertCollection(db, {"C", {}, std::nullopt, std::nullopt});
      ItemInserter inserter(db);
      std::int64_t sort = 0;
      for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        RequestData request;
        request.method = "POST";
        request.body.mode = "raw";
        request.body.raw = one.body;
        Json element{{"name", one.what}, {"request", {{"method", "POST"}}}};
        if (one.inRaw) element["request"]["body"] = {{"mode", "raw"}, {"raw", one.body}};
        std::string raw = dumpJson(element);
        std::string data = request.toText();

        PreparedItem prepared =
            PreparedItem::of(NewItem{c, std::nullopt, one.what, request, raw, sort++});
        EXPECT_EQ(prepared.data, data);
        EXPECT_EQ(prepared.storedRaw(), raw);
        // textBytes counts both whole texts, not the shortened Postman text.
        EXPECT_EQ(prepared.textBytes(), data.size() + raw.size());
        if (one.held) {
          EXPECT_EQ(prepared.postmanRaw->find(plain), std::string::npos);
          // postmanRaw must have shrunk by more than the body's own length, so no copy of the body
          // remains in it in any form.
          EXPECT_LT(prepared.postmanRaw->size() + one.body.size(), raw.size());
        } else {
          EXPECT_EQ(prepared.postmanRaw, raw);
        }
        // sort was already incremented, so ids run row-1, row-2 and so on.
        inserter.insert(prepared, std::string("row-") + std::to_string(sort));
        auto items = listCollectionItems(db, c);
        ASSERT_EQ(items.size(), static_cast<std::size_t>(sort));
        // Reading the row back gives the whole Postman text, with the held body put back in.
        EXPECT_EQ(items.back().postmanRaw, raw);
        EXPECT_EQ(items.back().data, data);
      }
    });
  });
}

TEST(StoreTimestamps, InsertsShareOneTimeAndSavesMoveUpdatedAt) {
  TestApp app;
  auto c = app.ok("create_collection", {{"name", "C"}})["id"].get<std::string>();
  auto r =
      app.ok("create_request", {{"collectionId", c}, {"name", "r"}, {"data", Json::object()}})["id"]
          .get<std::string>();
  // Returns created_at and updated_at for one row. The table name is spliced into the SQL and the
  // id is bound.
  auto times = [&](const std::string& table, const std::string& id) {
    return app.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db, "SELECT created_at, updated_at FROM " + table + " WHERE id = ?");
      q.bind(1, id);
      EXPECT_TRUE(q.executeStep());
      return std::make_pair(q.getColumn(0).getInt64(), q.getColumn(1).getInt64());
    });
  };
  auto [created, updated] = times("items", r);
  // An insert writes the same instant to both columns.
  EXPECT_EQ(created, updated);
  // The value must exceed a fixed lower bound, so a clock value was written rather than zero.
  EXPECT_GT(created, 1600000000000);
  app.state->db.with([&](SQLite::Database& db) {
    // Every timestamp is forced to 5, so a later change shows up as a value above 5.
    db.exec(
        "UPDATE items SET created_at = 5, updated_at = 5; UPDATE collections SET updated_at = 5");
  });
  app.ok("save_request", {{"id", r}, {"name", "r"}, {"data", Json::object()}});
  // Saving keeps created_at and moves only updated_at.
  EXPECT_EQ(times("items", r).first, 5);
  EXPECT_GT(times("items", r).second, 5);
  app.ok("rename_node", {{"kind", "collection"}, {"id", c}, {"name", "D"}});
  // Renaming a collection moves its updated_at as well.
  EXPECT_GT(times("collections", c).second, 5);
  auto copy = app.ok("duplicate_item", {{"id", r}})["id"].get<std::string>();
  auto [copyCreated, copyUpdated] = times("items", copy);
  EXPECT_EQ(copyCreated, copyUpdated);
  // The copy is a new row with its own equal pair of times, both newer than the forced 5.
  EXPECT_GT(copyCreated, 5);
}

}  // namespace
}  // namespace qd
