/*
 * Tests the request history table, directly through insertHistory and historyBody and through the
 * history_list, history_get, history_delete and history_clear commands. successRow supplies a
 * typical successful send, and insertMany fills the table inside one transaction. rowCount and
 * minId read the table raw to check trimming. The tests fix the entry's key order, the nulls in
 * error rows, the body size limit, trimming to the newest thousand rows by id, paging with limit
 * and before, and how unreadable stored JSON is replaced by defaults.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "http/history_store.h"
#include "support/test_app.h"

namespace qd {
namespace {

using test::TestApp;

// A complete successful row whose request and response are JSON text that history_get parses back.
// body is left unset, and such a row reports hasBody false.
HistoryRow successRow(const std::string& url = "http://127.0.0.1/x") {
  HistoryRow row;
  row.itemId = "item-1";
  row.name = "Get x";
  row.method = "GET";
  row.url = url;
  row.status = 200;
  row.durationMs = 12.5;
  row.size = 5;
  row.request = R"({"method":"GET","url":"http://127.0.0.1/x"})";
  row.response = R"({"execId":"e1","status":200,"historyId":null})";
  return row;
}

// Returns the id insertHistory assigned, which the commands then take as their id argument.
std::int64_t insert(TestApp& app, const HistoryRow& row) {
  return app.state->db.with([&](qd::Connection& db) { return insertHistory(db, row); });
}

// Collects the id of each list entry in order, for comparing pages.
std::vector<std::int64_t> ids(const Json& entries) {
  std::vector<std::int64_t> out;
  for (const Json& e : entries) out.push_back(e["id"]);
  return out;
}

std::int64_t rowCount(TestApp& app) {
  return app.state->db.with(
      [](qd::Connection& db) { return db.execAndGet("SELECT count(*) FROM history").getInt64(); });
}

// min(id) shows whether trimming happened: once the oldest row is trimmed, the minimum rises from
// 1 to 2.
std::int64_t minId(TestApp& app) {
  return app.state->db.with(
      [](qd::Connection& db) { return db.execAndGet("SELECT min(id) FROM history").getInt64(); });
}

// Fills the table quickly with rows whose ids are 1..n, as sends would have.
void insertMany(TestApp& app, int n) {
  // Each insertHistory here runs inside this caller-opened transaction, and the rows get ids 1 to
  // n in order.
  app.state->db.with([&](qd::Connection& db) {
    db.exec("BEGIN");
    for (int i = 0; i < n; ++i) insertHistory(db, successRow());
    db.exec("COMMIT");
  });
}

// Checks the list entry's exact key order. history_get must return that same entry, the parsed
// response, the request and hasBody. The stored bytes are read back through historyBody.
TEST(HistoryStore, SuccessRowReadsBackAsEntryAndDetail) {
  TestApp app;
  std::string body = "hello";
  HistoryRow row = successRow();
  row.body = body;
  std::int64_t id = insert(app, row);

  Json entry = app.ok("history_list")[0];
  std::vector<std::string> keys;
  for (auto& [key, value] : entry.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "createdAt", "itemId", "name", "method", "url",
                                            "status", "durationMs", "size", "error"}));
  EXPECT_EQ(entry["id"], id);
  EXPECT_GT(entry["createdAt"].get<std::int64_t>(), 1600000000000);
  EXPECT_EQ(entry["itemId"], "item-1");
  EXPECT_EQ(entry["status"], 200);
  EXPECT_EQ(entry["durationMs"], 12.5);
  EXPECT_EQ(entry["size"], 5);
  EXPECT_EQ(entry["error"], nullptr);

  Json detail = app.ok("history_get", {{"id", id}});
  EXPECT_EQ(detail["entry"], entry);
  EXPECT_EQ(detail["response"], parseJson(*row.response));
  EXPECT_EQ(detail["request"]["url"], "http://127.0.0.1/x");
  EXPECT_EQ(detail["hasBody"], true);
  auto stored = app.state->db.with([&](qd::Connection& db) { return historyBody(db, id); });
  EXPECT_EQ(stored, body);
}

// A failed send has no itemId, name, status, size or response, and each reads back as null. The
// duration and error text are kept, and hasBody is false.
TEST(HistoryStore, ErrorRowHasNullsWhereTheResponseWouldBe) {
  TestApp app;
  HistoryRow row;
  row.method = "POST";
  row.url = "http://127.0.0.1:1/";
  row.durationMs = 0.75;
  row.error = "Failed to connect";
  row.request = "{}";
  std::int64_t id = insert(app, row);
  Json detail = app.ok("history_get", {{"id", id}});
  EXPECT_EQ(detail["entry"]["itemId"], nullptr);
  EXPECT_EQ(detail["entry"]["name"], nullptr);
  EXPECT_EQ(detail["entry"]["status"], nullptr);
  EXPECT_EQ(detail["entry"]["size"], nullptr);
  EXPECT_EQ(detail["entry"]["durationMs"], 0.75);
  EXPECT_EQ(detail["entry"]["error"], "Failed to connect");
  EXPECT_EQ(detail["response"], nullptr);
  EXPECT_EQ(detail["hasBody"], false);
}

// A body of exactly kHistoryBodyLimit bytes is kept. One byte more is dropped, so historyBody
// gives nullopt and hasBody is false, though size still reports the full length. An empty body
// that was set counts as present.
TEST(HistoryStore, BodiesAreKeptUpToTwoMebibytesAndAnEmptyBodyIsStillABody) {
  TestApp app;
  std::string exact(kHistoryBodyLimit, 'x');
  std::string over(kHistoryBodyLimit + 1, 'x');
  std::string empty;
  struct Case {
    std::string* body;
    bool kept;
  };
  for (Case c : {Case{&exact, true}, Case{&over, false}, Case{&empty, true}}) {
    HistoryRow row = successRow();
    // row.body views the case's string, which outlives the insert.
    row.body = std::string_view(*c.body);
    row.size = static_cast<std::int64_t>(c.body->size());
    std::int64_t id = insert(app, row);
    Json detail = app.ok("history_get", {{"id", id}});
    EXPECT_EQ(detail["hasBody"], c.kept) << c.body->size();
    EXPECT_EQ(detail["entry"]["size"], c.body->size());
    EXPECT_TRUE(detail["response"].is_object());
    auto stored = app.state->db.with([&](qd::Connection& db) { return historyBody(db, id); });
    if (c.kept) {
      EXPECT_EQ(stored, *c.body);
    } else {
      EXPECT_EQ(stored, std::nullopt);
    }
  }
  HistoryRow noBody = successRow();
  std::int64_t id = insert(app, noBody);
  EXPECT_EQ(app.ok("history_get", {{"id", id}})["hasBody"], false);
}

// Inserting a 1001st row trims the oldest, so the count stays 1000 and the smallest id becomes 2.
TEST(HistoryStore, RetentionKeepsTheNewestThousand) {
  TestApp app;
  insertMany(app, 1000);
  EXPECT_EQ(rowCount(app), 1000);
  std::int64_t newest = insert(app, successRow());
  EXPECT_EQ(newest, 1001);
  EXPECT_EQ(rowCount(app), 1000);
  EXPECT_EQ(minId(app), 2);
}

// After ids 500 to 502 are deleted, 997 rows remain. Three inserts (ids 1001 to 1003) bring the
// count back to 1000 without trimming. Only the fourth, id 1004, pushes id 1 out.
TEST(HistoryStore, RetentionAfterDeletionsKeepsTheNewestByIdNotByCount) {
  TestApp app;
  insertMany(app, 1000);
  for (int id : {500, 501, 502}) app.ok("history_delete", {{"id", id}});
  EXPECT_EQ(rowCount(app), 997);
  for (int i = 0; i < 3; ++i) insert(app, successRow());
  EXPECT_EQ(rowCount(app), 1000);
  EXPECT_EQ(minId(app), 1);  // nothing trimmed: the gaps made room
  std::int64_t id = insert(app, successRow());
  EXPECT_EQ(id, 1004);
  EXPECT_EQ(rowCount(app), 1000);
  EXPECT_EQ(minId(app), 2);
}

// A trim that fails still keeps the new row, whether or not the caller has a transaction open,
// and leaves no transaction of its own behind.
TEST(HistoryStore, FailingTrimKeepsTheNewRow) {
  // The trigger aborts every DELETE on history, so the trim of id 1 throws SQLite::Exception. In
  // both runs 1001 rows remain, the smallest id is still 1, and the connection ends in autocommit
  // mode.
  for (bool callerTransaction : {false, true}) {
    SCOPED_TRACE(callerTransaction ? "inside the caller's transaction" : "on its own");
    TestApp app;
    insertMany(app, 1000);
    app.state->db.with([](qd::Connection& db) {
      db.exec("CREATE TRIGGER keep BEFORE DELETE ON history BEGIN SELECT RAISE(ABORT, 'no'); END");
    });
    app.state->db.with([&](qd::Connection& db) {
      if (callerTransaction) db.exec("BEGIN");
      EXPECT_THROW(insertHistory(db, successRow()), SQLite::Exception);
      if (callerTransaction) db.exec("COMMIT");
      EXPECT_NE(sqlite3_get_autocommit(db.getHandle()), 0);
    });
    EXPECT_EQ(rowCount(app), 1001);
    EXPECT_EQ(minId(app), 1);
  }
}

// After history_clear the next id is still greater than any id handed out before.
TEST(HistoryStore, IdsAreNeverReusedAfterClear) {
  TestApp app;
  std::int64_t first = insert(app, successRow());
  app.ok("history_clear");
  EXPECT_EQ(rowCount(app), 0);
  EXPECT_GT(insert(app, successRow()), first);
}

// With no limit, or a null limit and before, 200 entries come back. A limit of 0 or a negative
// limit returns one entry, the newest. A limit above the row count returns every row, and the
// largest unsigned 64-bit value is accepted.
TEST(HistoryList, LimitsAndPaging) {
  TestApp app;
  insertMany(app, 1000);
  EXPECT_EQ(app.ok("history_list").size(), 200u);
  EXPECT_EQ(app.ok("history_list", {{"limit", nullptr}, {"before", nullptr}}).size(), 200u);
  EXPECT_EQ(ids(app.ok("history_list", {{"limit", 0}})), std::vector<std::int64_t>{1000});
  EXPECT_EQ(app.ok("history_list", {{"limit", -7}}).size(), 1u);
  EXPECT_EQ(app.ok("history_list", {{"limit", 5000}}).size(), 1000u);
  EXPECT_EQ(app.ok("history_list", {{"limit", 18446744073709551615ULL}}).size(), 1000u);

  // Walk the whole table page by page, as the page does.
  std::vector<std::int64_t> seen;
  // Each page asks for ids below the last id of the previous page, and an empty page ends the
  // walk. The ids seen must run from 1000 down to 1 with no gap or repeat.
  Json args = {{"limit", 300}, {"before", nullptr}};
  while (true) {
    Json page = app.ok("history_list", args);
    if (page.empty()) break;
    EXPECT_LE(page.size(), 300u);
    for (auto id : ids(page)) seen.push_back(id);
    args["before"] = page.back()["id"];
  }
  ASSERT_EQ(seen.size(), 1000u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1000 - std::int64_t(i));

  // Nothing lies before the smallest id. before 500 with limit 2 yields 499 and 498, so before
  // never includes its own id.
  EXPECT_EQ(app.ok("history_list", {{"before", minId(app)}}), Json::array());
  EXPECT_EQ(ids(app.ok("history_list", {{"limit", 2}, {"before", 500}})),
            (std::vector<std::int64_t>{499, 498}));
}

// history_delete returns null even for an id that never existed. history_get fails with a "Not
// found" message naming the id, negative ids included.
TEST(HistoryGet, DeletedOrUnknownIdIsNotFound) {
  TestApp app;
  std::int64_t id = insert(app, successRow());
  EXPECT_EQ(app.ok("history_delete", {{"id", id}}), nullptr);
  EXPECT_EQ(app.fails("history_get", {{"id", id}}),
            "Not found: history entry " + std::to_string(id));
  EXPECT_EQ(app.ok("history_delete", {{"id", 424242}}), nullptr);
  EXPECT_EQ(app.fails("history_get", {{"id", -1}}), "Not found: history entry -1");
}

// Stored text that isn't JSON, or is JSON of the wrong shape, reads back as defaults instead of
// failing. The request becomes GET with an empty url and body mode none, and the response becomes
// null.
TEST(HistoryGet, UnreadableStoredTextNeverFails) {
  TestApp app;
  HistoryRow row = successRow();
  row.request = "not json {";
  row.response = "[1,2";
  std::int64_t id = insert(app, row);
  Json detail = app.ok("history_get", {{"id", id}});
  EXPECT_EQ(detail["request"]["method"], "GET");
  EXPECT_EQ(detail["request"]["url"], "");
  EXPECT_EQ(detail["request"]["body"]["mode"], "none");
  EXPECT_EQ(detail["response"], nullptr);

  row.request = "[]";
  row.response = "\"a string\"";
  id = insert(app, row);
  detail = app.ok("history_get", {{"id", id}});
  EXPECT_EQ(detail["request"]["method"], "GET");
  EXPECT_EQ(detail["response"], nullptr);
}

// A readable request comes back in a fixed key order. The unknown key is dropped, and missing keys
// are filled with defaults such as auth type inherit.
TEST(HistoryGet, StoredRequestComesBackCanonical) {
  TestApp app;
  HistoryRow row = successRow();
  row.request = R"({"url":"http://127.0.0.1/y","unknown":1,"method":"PUT"})";
  std::int64_t id = insert(app, row);
  Json request = app.ok("history_get", {{"id", id}})["request"];
  std::vector<std::string> keys;
  for (auto& [key, value] : request.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"method", "url", "params", "pathVariables", "headers", "body",
                                      "auth", "description", "scripts", "settings", "examples"}));
  EXPECT_EQ(request["method"], "PUT");
  EXPECT_EQ(request["url"], "http://127.0.0.1/y");
  EXPECT_EQ(request["auth"]["type"], "inherit");

  // A wrongly typed key makes the whole stored document unreadable: the default request.
  row.request = R"({"url":"http://127.0.0.1/z","examples":-1})";
  id = insert(app, row);
  request = app.ok("history_get", {{"id", id}})["request"];
  EXPECT_EQ(request["url"], "");
  EXPECT_EQ(request["settings"]["disableCookies"], nullptr);
}

// Each command refuses a wrongly typed argument: a string id, a fractional limit, or a delete with
// no id.
TEST(HistoryCommands, RejectWrongArgumentTypes) {
  TestApp app;
  app.fails("history_get", {{"id", "1"}});
  app.fails("history_list", {{"limit", 2.5}});
  app.fails("history_delete", Json::object());
}

}  // namespace
}  // namespace qd
