/*
 * Drives the HTTP send commands end to end through a TestApp router against a loopback server
 * whose handlers SetUp registers. The commands are send_request, response_body, history_get,
 * cookies_list, cancel_request and save_response_body. Each send carries an execId that later
 * commands use to find its body in memory, and its history argument decides whether a database row
 * is written. Two gates pace the streaming handler against the test thread: streaming opens once
 * the first chunk is out, and release lets the handler finish. TearDown opens release before
 * stopping the server, so a handler still waiting can return.
 */
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>

#include <sys/resource.h>

#include <csignal>

#include "http/http_request.h"
#include "http/pretty_printer.h"
#include "support/closed_port.h"
#include "support/gate.h"
#include "support/loopback_server.h"
#include "support/silent_server.h"
#include "support/test_app.h"

namespace qd {
namespace {

using test::Gate;
using test::LoopbackServer;

// Builds send_request arguments: a GET with no headers and no body, cookies on, a 60000 ms timeout
// and the given execId. History is an object named "Probe" with a null itemId and an echo of
// method and url, or null when withHistory is false; NoHistoryInputMeansNoRow relies on that null.
Json sendArgs(const std::string& url, const std::string& execId, bool withHistory = true) {
  Json request = {{"method", "GET"},
                  {"url", url},
                  {"headers", Json::array()},
                  {"body", {{"kind", "none"}}},
                  {"options", {{"cookies", true}, {"timeoutMs", 60000}}},
                  {"execId", execId}};
  Json history = nullptr;
  if (withHistory) {
    history = {
        {"itemId", nullptr}, {"name", "Probe"}, {"request", {{"method", "GET"}, {"url", url}}}};
  }
  return {{"request", request}, {"history", history}};
}

// Each test gets a fresh app and server. The gates are members so the server handlers, which run
// on server threads, can share them with the test body.
struct SendCommandsTest : ::testing::Test {
  test::TestApp app;
  LoopbackServer server;
  Gate release;
  Gate streaming;

  void SetUp() override {
    auto& http = server.http();
    // The body is exactly 20 bytes and sets one cookie, which is where the bodySize 20, size 20
    // and jar saved 1 assertions come from.
    http.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=abc; Path=/");
      res.set_content("{\"a\":[1,{}],\"b\":\"x\"}", "application/json");
    });
    // Answers with n 'z' bytes, n taken from the query, so tests can pick body sizes on either
    // side of a threshold.
    http.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'z'), "text/plain");
    });
    // Echoes the Cookie header the client sent, giving an empty body when none was sent, so a test
    // can read back what the jar supplied.
    http.Get("/echo-cookie", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    // Expires "session" with a past date and sets "other", so this one answer yields a jar report
    // of saved 1 and removed 1.
    http.Get("/drop-cookie", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT");
      res.set_header("Set-Cookie", "other=1; Path=/");
      res.set_content("dropped", "text/plain");
    });
    // The first provider call writes 5 bytes and signals streaming. The next call blocks on
    // release, so the send stays in flight until it is cancelled or TearDown opens the gate.
    http.Get("/slow-body", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain",
                                       [this](size_t offset, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                           sink.write("first", 5);
                                           streaming.open();
                                           return true;
                                         }
                                         release.wait();
                                         sink.done();
                                         return true;
                                       });
    });
    server.start();
  }

  void TearDown() override {
    // Opening release first lets a provider blocked in slow-body return; otherwise stopping the
    // server could wait on it.
    release.open();
    server.stop();
  }

  // Counts every history row through the database's with() callback, so tests can check which
  // failures wrote a row.
  std::int64_t historyRows() {
    return app.state->db.with([](SQLite::Database& db) {
      return db.execAndGet("SELECT COUNT(*) FROM history").getInt64();
    });
  }

  // Calls response_body synchronously and returns the Reply as is, so callers inspect ok() and
  // data themselves.
  Reply body(const Json& args) { return app.router->call("response_body", args); }
};

TEST_F(SendCommandsTest, SuccessfulSendReturnsMetaStoresHistoryAndKeepsTheBody) {
  Json meta = app.ok("send_request", sendArgs(server.url("/json"), "e1"));
  std::vector<std::string> keys;
  // The expected list is not alphabetical, so this comparison passes only if Json keeps keys in
  // insertion order. Adding, dropping or reordering a meta field breaks it.
  for (auto it = meta.begin(); it != meta.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"execId", "status", "statusText", "httpVersion", "headers",
                                      "url", "remoteAddress", "timings", "bodySize", "headersSize",
                                      "contentType", "bodyKind", "charset", "redirects", "log",
                                      "logTruncated", "historyId", "jar"}));
  EXPECT_EQ(meta["execId"], "e1");
  EXPECT_EQ(meta["status"], 200);
  EXPECT_EQ(meta["bodyKind"], "json");
  EXPECT_EQ(meta["bodySize"], 20);
  EXPECT_EQ(meta["jar"], (Json{{"saved", 1}, {"removed", 0}}));
  ASSERT_TRUE(meta["historyId"].is_number_integer());

  Json detail = app.ok("history_get", {{"id", meta["historyId"]}});
  EXPECT_EQ(detail["entry"]["status"], 200);
  EXPECT_EQ(detail["entry"]["name"], "Probe");
  EXPECT_EQ(detail["entry"]["size"], 20);
  EXPECT_EQ(detail["request"]["url"], server.url("/json"));
  EXPECT_EQ(detail["hasBody"], true);
  // The stored response carries a null historyId; only the live meta returned by the send holds
  // the row id.
  EXPECT_TRUE(detail["response"]["historyId"].is_null());
  EXPECT_EQ(detail["response"]["jar"], meta["jar"]);

  // A null historyId with an execId reads the body kept in memory from the send.
  Reply raw = body({{"execId", "e1"}, {"historyId", nullptr}, {"pretty", false}});
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw.data.view(), "{\"a\":[1,{}],\"b\":\"x\"}");
  Reply pretty = body({{"execId", "e1"}, {"historyId", nullptr}, {"pretty", true}});
  // Pretty printing uses two-space indentation and puts each array element on its own line.
  EXPECT_EQ(pretty.data.view(), "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": \"x\"\n}");

  // A limit cuts the raw and the pretty form alike; one past the size, or none, gives it whole.
  struct Case {
    bool pretty;
    Json limit;
    std::string expected;
  };
  // Copied into strings because the Case table below must own its expected texts.
  const std::string printed(pretty.data.view());
  const std::string rawText(raw.data.view());
  // Limit 5 gives the first five bytes, 0 gives nothing, and 21 (one past the 20 bytes) gives all
  // of it. A null limit gives all, and the largest uint64 must not overflow a size computation.
  // Pretty cases cut the printed form, not the raw one.
  for (const Case& c :
       std::vector<Case>{{false, 5, "{\"a\":"},
                         {false, 0, ""},
                         {false, 21, rawText},
                         {false, nullptr, rawText},
                         {false, std::numeric_limits<std::uint64_t>::max(), rawText},
                         {true, 7, printed.substr(0, 7)},
                         {true, 1000, printed}}) {
    Reply cut = body({{"execId", "e1"}, {"pretty", c.pretty}, {"limit", c.limit}});
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut.data.view(), c.expected) << "pretty " << c.pretty << " limit " << c.limit;
  }
  // A negative limit is an argument error, and the message names the field and the command.
  EXPECT_EQ(app.fails("response_body", {{"execId", "e1"}, {"limit", -1}}),
            "invalid args `limit` for command `response_body`: must not be negative");
}

// Dispatched, a whole pretty body comes as pieces still to be made, announced with its printed
// length: made in pieces or made whole, they are the print. A body that is not JSON-like comes
// back as it is, and a limited print comes made.
TEST_F(SendCommandsTest, DispatchedPrettyBodiesComeAsPiecesOfThePrint) {
  // Builds an array of 300000 elements: "{}" first, then 299999 copies of the object, so the
  // printed form exceeds 9 MiB.
  std::string json = "[";
  for (int i = 0; i < 300000; ++i) json += i ? ",{\"id\":1,\"tags\":[\"a\",\"b\"]}" : "{}";
  json += "]";
  const std::string printed = prettyPrintJson(json);
  ASSERT_GT(printed.size(), 9u * 1024 * 1024);  // more than two pieces
  // Places bodies straight into the in-memory store under execIds "json" and "text", with no send
  // involved.
  app.state->http.keep("json", std::make_shared<const std::string>(json));
  app.state->http.keep("text", std::make_shared<const std::string>("not [json"));
  // dispatch answers through a callback, and the promise turns that into a blocking call.
  // Capturing the promise by reference holds because get() waits for the answer before the lambda
  // returns.
  const auto dispatched = [&](const Json& args) {
    std::promise<Reply> answered;
    app.router->dispatch("response_body", dumpJson(args),
                         [&](Reply reply) { answered.set_value(std::move(reply)); });
    return answered.get_future().get();
  };

  // Without a limit, a pretty body arrives unmade, with pieces->size announcing the full printed
  // length before any piece exists.
  Reply pieces = dispatched({{"execId", "json"}, {"pretty", true}});
  ASSERT_TRUE(pieces.ok());
  ASSERT_TRUE(pieces.pieces);
  EXPECT_EQ(pieces.pieces->size, printed.size());
  std::string joined;
  std::size_t count = 0;
  // make hands each piece to the callback in order and returns true once every piece is produced.
  ASSERT_TRUE(pieces.pieces->make([&](SharedBytes piece) {
    joined += piece.view();
    ++count;
  }));
  EXPECT_GT(count, 2u);
  EXPECT_TRUE(joined == printed);
  EXPECT_TRUE(pieces.wire().view() == printed);
  // makeWhole joins the pieces into data and clears pieces, so afterwards the Reply looks like an
  // ordinary made answer.
  pieces.makeWhole();
  EXPECT_FALSE(pieces.pieces);
  EXPECT_TRUE(pieces.data.view() == printed);

  // Text that does not parse as JSON, and a print with a limit, come back already made, with no
  // pieces.
  for (const Json& args : {Json{{"execId", "text"}, {"pretty", true}},
                           Json{{"execId", "json"}, {"pretty", true}, {"limit", 1000}}}) {
    Reply made = dispatched(args);
    ASSERT_TRUE(made.ok()) << args;
    EXPECT_FALSE(made.pieces) << args;
  }
  EXPECT_EQ(dispatched({{"execId", "text"}, {"pretty", true}}).data.view(), "not [json");
  // With a limit of 1000, the answer is the first 1000 bytes of the full print.
  EXPECT_TRUE(dispatched({{"execId", "json"}, {"pretty", true}, {"limit", 1000}}).data.view() ==
              std::string_view(printed).substr(0, 1000));
}

TEST_F(SendCommandsTest, CookiesPersistAcrossSendsAndServerDeletionsAreRemoved) {
  app.ok("send_request", sendArgs(server.url("/json"), "c1"));
  Json cookies = app.ok("cookies_list");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0]["name"], "session");

  // The echo handler sets no cookie, so nothing new is saved, and the echoed header shows the jar
  // sent session=abc.
  Json again = app.ok("send_request", sendArgs(server.url("/echo-cookie"), "c2"));
  EXPECT_EQ(again["jar"], (Json{{"saved", 0}, {"removed", 0}}));
  EXPECT_EQ(body({{"execId", "c2"}}).data.view(), "session=abc");

  Json dropped = app.ok("send_request", sendArgs(server.url("/drop-cookie"), "c3"));
  EXPECT_EQ(dropped["jar"], (Json{{"saved", 1}, {"removed", 1}}));
  cookies = app.ok("cookies_list");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0]["name"], "other");

  // With cookies off, meta["jar"] is null and no Cookie header goes out, so the echoed body is
  // empty.
  Json off = sendArgs(server.url("/echo-cookie"), "c4");
  off["request"]["options"]["cookies"] = false;
  Json meta = app.ok("send_request", off);
  EXPECT_TRUE(meta["jar"].is_null());
  EXPECT_EQ(body({{"execId", "c4"}}).data.view(), "");
}

TEST_F(SendCommandsTest, NoHistoryInputMeansNoRow) {
  Json meta = app.ok("send_request", sendArgs(server.url("/json"), "n1", false));
  EXPECT_TRUE(meta["historyId"].is_null());
  EXPECT_EQ(historyRows(), 0);
}

TEST_F(SendCommandsTest, FailedConnectIsAnErrorObjectWithAHistoryRow) {
  // ClosedPort yields a local port with nothing listening, so the connect is refused.
  test::ClosedPort closed;
  std::string url = "http://127.0.0.1:" + std::to_string(closed.port()) + "/x";
  Json error = app.fails("send_request", sendArgs(url, "f1"));
  ASSERT_TRUE(error.is_object()) << error;
  EXPECT_EQ(error["kind"], "connect");
  EXPECT_TRUE(error["timings"].is_object());
  EXPECT_TRUE(error["log"].is_array());
  ASSERT_TRUE(error["historyId"].is_number_integer());

  Json detail = app.ok("history_get", {{"id", error["historyId"]}});
  EXPECT_TRUE(detail["entry"]["status"].is_null());
  EXPECT_TRUE(detail["entry"]["size"].is_null());
  // The failed send still writes a row: null status and size, the error message, and a duration
  // equal to the total time.
  EXPECT_EQ(detail["entry"]["error"], error["message"]);
  EXPECT_EQ(detail["entry"]["durationMs"], error["timings"]["total"]);
  EXPECT_TRUE(detail["response"].is_null());
  EXPECT_EQ(detail["hasBody"], false);
  // No response was stored for a failed connect, so the body cannot be found even by history id.
  EXPECT_EQ(app.fails("response_body", {{"execId", "f1"}, {"historyId", error["historyId"]}}),
            "Not found: response body");
}

TEST_F(SendCommandsTest, BadRequestsStillFailWithAnErrorObject) {
  Json args = sendArgs(server.url("/json"), "b1");
  // A missing file body fails before anything is sent, so timings is null, yet a history row is
  // still written.
  args["request"]["body"] = {{"kind", "file"}, {"path", "/nonexistent/quenderby/body"}};
  Json error = app.fails("send_request", args);
  EXPECT_EQ(error["kind"], "file");
  EXPECT_TRUE(error["timings"].is_null());
  EXPECT_TRUE(error["historyId"].is_number_integer());

  // Removing method makes the request argument malformed. That is reported as kind "internal" with
  // the field named, and no row is written.
  args["request"].erase("method");
  Json malformed = app.fails("send_request", args);
  ASSERT_TRUE(malformed.is_object()) << malformed;
  EXPECT_EQ(malformed["kind"], "internal");
  EXPECT_EQ(malformed["message"],
            "invalid args `request` for command `send_request`: missing field `method`");

  // Wrongly typed history fields are refused, not dropped.
  Json history = sendArgs(server.url("/json"), "b2");
  history["history"]["itemId"] = 5;
  Json refused = app.fails("send_request", history);
  EXPECT_EQ(refused["kind"], "internal");
  EXPECT_EQ(refused["message"],
            "invalid args `history` for command `send_request`: invalid type: integer, expected a "
            "string for `itemId`");
  // Only the file-body failure wrote a row; the two argument errors wrote none.
  EXPECT_EQ(historyRows(), 1);  // the file body's failure only
}

// libcurl takes at most about 24.8 days; a longer limit must still send, and a value that is not a
// non-negative integer is refused with the option named.
TEST_F(SendCommandsTest, TimeoutsBeyondLibcurlsRangeStillSend) {
  // Each value, up to the largest uint64, must still complete a normal 200 send. The execId embeds
  // the timeout so the four sends stay distinct.
  for (std::uint64_t timeout : {kMaxTimeoutMs, kMaxTimeoutMs + 1, std::uint64_t{1} << 63,
                                std::numeric_limits<std::uint64_t>::max()}) {
    SCOPED_TRACE(timeout);
    Json args = sendArgs(server.url("/json"), "t" + std::to_string(timeout), false);
    args["request"]["options"]["timeoutMs"] = timeout;
    Reply reply = app.router->call("send_request", args);
    ASSERT_TRUE(reply.ok()) << reply.value;
    EXPECT_EQ(reply.value["status"], 200);
  }
  // A negative number, a fraction and a numeric string are each refused, and the message must name
  // `timeoutMs`.
  for (Json bad : {Json(-1), Json(1.5), Json("60000")}) {
    SCOPED_TRACE(bad.dump());
    Json args = sendArgs(server.url("/json"), "tb", false);
    args["request"]["options"]["timeoutMs"] = bad;
    Json error = app.fails("send_request", args);
    ASSERT_TRUE(error.is_object()) << error;
    EXPECT_NE(error["message"].get<std::string>().find("`timeoutMs`"), std::string::npos) << error;
  }
}

TEST_F(SendCommandsTest, CancelOneOfTwoConcurrentSends) {
  // The slow send runs on its own thread so the test can send and cancel alongside it.
  auto slow = std::async(std::launch::async, [&] {
    return app.router->call("send_request", sendArgs(server.url("/slow-body"), "slow"));
  });
  // Waits until the first chunk is out, so "slow" is surely in flight before the cancels below.
  ASSERT_TRUE(streaming.wait());
  Json other = app.ok("send_request", sendArgs(server.url("/json"), "fast"));
  EXPECT_EQ(other["status"], 200);
  EXPECT_EQ(app.ok("cancel_request", {{"execId", "fast"}}), false);  // already finished
  EXPECT_EQ(app.ok("cancel_request", {{"execId", "never-sent"}}), false);
  // Only an execId still in flight cancels: finished and unknown ids return false.
  EXPECT_EQ(app.ok("cancel_request", {{"execId", "slow"}}), true);

  Reply cancelled = slow.get();
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.value["kind"], "cancelled");
  EXPECT_EQ(cancelled.value["message"], "Request cancelled");
  EXPECT_TRUE(cancelled.value["timings"].is_object());
  EXPECT_FALSE(cancelled.value["log"].empty());
  // A cancelled send has a null historyId and writes no row, even though history input was given.
  EXPECT_TRUE(cancelled.value["historyId"].is_null());
  EXPECT_EQ(historyRows(), 1);                                       // the fast one only
  EXPECT_EQ(app.ok("cancel_request", {{"execId", "slow"}}), false);  // no longer in flight
}

TEST_F(SendCommandsTest, CancelSentRightAfterDispatchAlwaysCancels) {
  test::SilentServer silent;
  // Repeated twenty times because the cancel races with dispatch; every attempt must return true
  // and end the send as cancelled.
  for (int i = 0; i < 20; ++i) {
    std::string execId = "quick-" + std::to_string(i);
    // A fresh promise each round; the callback captures it by reference, which holds because get()
    // waits before the round ends.
    std::promise<Reply> answered;
    app.router->dispatch("send_request", dumpJson(sendArgs(silent.url(), execId, false)),
                         [&](Reply reply) { answered.set_value(std::move(reply)); });
    EXPECT_EQ(app.ok("cancel_request", {{"execId", execId}}), true) << execId;
    Reply reply = answered.get_future().get();
    ASSERT_FALSE(reply.ok()) << execId;
    EXPECT_EQ(reply.value["kind"], "cancelled") << execId;
  }
}

TEST_F(SendCommandsTest, FinishedStoreEvictsAfter40WhileHistoryKeepsSmallBodies) {
  // 2097153 is one byte over 2097152 (2 MiB); "exact" sits right at that size. The outcomes below
  // show history keeps bodies up to 2097152 bytes and drops larger ones.
  Json big = app.ok("send_request", sendArgs(server.url("/bytes?n=2097153"), "big"));
  Json exact = app.ok("send_request", sendArgs(server.url("/bytes?n=2097152"), "exact"));
  for (int i = 0; i < 39; ++i) {
    app.ok("send_request", sendArgs(server.url("/bytes?n=3"), "s" + std::to_string(i)));
  }
  // 41 sends: "big" is gone from memory, "exact" is still there.
  EXPECT_EQ(app.fails("response_body", {{"execId", "big"}}), "Not found: response body");
  EXPECT_EQ(app.fails("response_body", {{"execId", "big"}, {"historyId", big["historyId"]}}),
            "Not found: response body");
  EXPECT_EQ(body({{"execId", "exact"}}).data.size(), 2097152u);

  // A 42nd send evicts "exact" from memory, but its 2 MiB body is still readable through its
  // history id.
  app.ok("send_request", sendArgs(server.url("/bytes?n=3"), "s39"));
  EXPECT_EQ(app.fails("response_body", {{"execId", "exact"}}), "Not found: response body");
  Reply fromHistory = body({{"execId", "exact"}, {"historyId", exact["historyId"]}});
  ASSERT_TRUE(fromHistory.ok());
  EXPECT_EQ(fromHistory.data.view(), std::string(2097152, 'z'));
  // A null execId with a history id reads from history alone.
  Reply byIdOnly = body({{"execId", nullptr}, {"historyId", exact["historyId"]}});
  EXPECT_EQ(byIdOnly.data.size(), 2097152u);
  EXPECT_EQ(body({{"execId", "s39"}}).data.view(), "zzz");
}

TEST_F(SendCommandsTest, SaveResponseBodyWritesTheRawBytes) {
  app.ok("send_request", sendArgs(server.url("/json"), "save"));
  test::TempDir dir;
  std::string path = dir.file("out.json");
  // The old content is longer than the body, so a stale tail would remain if the file were not
  // fully replaced.
  std::ofstream(path) << "previous content that is longer than the body";
  EXPECT_TRUE(app.ok("save_response_body", {{"execId", "save"}, {"path", path}}).is_null());
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "{\"a\":[1,{}],\"b\":\"x\"}");

  // Failures report the OS error text, and an unknown execId reports the same not-found message as
  // response_body.
  EXPECT_EQ(app.fails("save_response_body", {{"execId", "save"}, {"path", dir.file("no/dir/x")}}),
            "No such file or directory (os error 2)");
  EXPECT_EQ(app.fails("save_response_body", {{"execId", "unknown"}, {"path", path}}),
            "Not found: response body");
}

// A write that fails half-way (here: a file size limit smaller than the body) must leave the
// file that was there before as it was, and no temporary file beside it.
TEST_F(SendCommandsTest, FailedSaveLeavesTheOldFileIntact) {
  app.ok("send_request", sendArgs(server.url("/bytes?n=100000"), "large"));
  test::TempDir dir;
  std::string path = dir.file("kept.txt");
  std::ofstream(path) << "the user's own file";

  // With SIGXFSZ ignored, going past the file size limit makes the write fail with an error
  // instead of ending the test process.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // 4096 bytes is far below the 100000-byte body, so the save fails partway through.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Json error = app.fails("save_response_body", {{"execId", "large"}, {"path", path}});
  // The limit and the signal are restored right after the call, before the checks below read
  // files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(error, "File too large (os error 27)");
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "the user's own file");
  std::vector<std::string> names;
  // Only kept.txt may remain; any leftover temporary file would show up in this listing.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"kept.txt"});
}

}  // namespace
}  // namespace qd
