// What runs beside an import: it reads and maps without the database lock, so other commands
// are answered meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "lib/stop_signal.h"
#include "postman/import_run.h"
#include "postman/import_test_support.h"
#include "support/loopback_server.h"

namespace qd::test {
namespace {

// Needs a loopback server so the send has something to reach.
TEST(ImportConcurrency, SendIssuedDuringALargeImportAnswersBeforeTheImportEnds) {
  TestApp app;
  LoopbackServer server;
  server.http().Get("/ping", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("pong", "text/plain");
  });
  server.start();
  // 20000 requests make the import long enough for the send to finish first.
  std::string text = manyRequestsCollection(20000);

  std::atomic<bool> importDone{false};
  std::promise<Reply> imported;
  // dispatch takes a callback. The import's reply arrives there, which sets importDone and fulfils
  // the promise the test waits on later.
  app.router->dispatch("import_text", dumpJson(Json{{"text", text}}), [&](Reply reply) {
    importDone = true;
    imported.set_value(std::move(reply));
  });
  // Cookies on: the send reads the jar under the database lock, as every send from the page does.
  Json send = {{"request",
                {{"method", "GET"},
                 {"url", server.url("/ping")},
                 {"headers", Json::array()},
                 {"body", {{"kind", "none"}}},
                 {"options", {{"cookies", true}, {"timeoutMs", 60000}}},
                 {"execId", "beside"}}},
               {"history", {{"itemId", nullptr}, {"name", "Ping"}, {"request", Json::object()}}}};
  Json answer = app.ok("send_request", send);
  // Read right after the send returns: had the send waited for the import, importDone would
  // already be true.
  bool importStillRunning = !importDone;
  EXPECT_EQ(answer["status"], 200);
  EXPECT_TRUE(importStillRunning) << "the send waited for the import";

  // Blocks until the import's callback has fired.
  Reply report = imported.get_future().get();
  ASSERT_TRUE(report.ok()) << dumpJson(report.value);
  ASSERT_EQ(report.value["collections"].size(), 1u);
  EXPECT_EQ(report.value["collections"][0]["requests"], 20000);
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM items WHERE kind = 'request'"), 20000);
  // The one history row is the send's.
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM history"), 1);
}

TEST(ImportConcurrency, DuplicatesAreSettledAgainstWhatIsStoredWhenApplied) {
  TestApp app;
  // Two runs planned before either is applied: the second still sees the first's collection.
  auto first = postman::planText(Lang::En, dumpJson(smallCollection("A", "same-id")));
  auto second = postman::planText(Lang::En, dumpJson(smallCollection("B", "same-id")));
  // applyImport runs under the database lock, and duplicates are judged against the rows stored at
  // that moment, not at planning time.
  Json a =
      app.state->db.with([&](SQLite::Database& db) { return postman::applyImport(db, first); });
  Json b =
      app.state->db.with([&](SQLite::Database& db) { return postman::applyImport(db, second); });
  EXPECT_EQ(a["collections"][0]["duplicate"], false);
  EXPECT_EQ(b["collections"][0]["duplicate"], true);
  EXPECT_NE(a["collections"][0]["id"], b["collections"][0]["id"]);
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM collections"), 2);
}

TEST(ImportConcurrency, RaisedStopEndsPlanningAndWritesNothing) {
  TestApp app;
  StopSignal stop;
  // The stop is raised before planning starts, so planText is expected to throw AppError at once.
  stop.raise();
  try {
    postman::planText(Lang::En, dumpJson(smallCollection("A")), &stop);
    ADD_FAILURE() << "planning went on after the stop";
  } catch (const AppError& error) {
    EXPECT_EQ(error.text(), "The import was stopped");
  }
  // Nothing is written when planning stops.
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM collections"), 0);
}

}  // namespace
}  // namespace qd::test
