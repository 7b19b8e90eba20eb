#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "commands/command_table.h"
#include "shell/serve/serve_server.h"
#include "support/gate.h"
#include "support/test_app.h"

namespace qd {
namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

struct ServeFixture : ::testing::Test {
  test::TestApp app;
  std::unique_ptr<ServeServer> server;
  std::thread thread;
  int port = 0;

  void SetUp() override {
    server = std::make_unique<ServeServer>(*app.router, app.state->events, kToken);
    port = server->bind(0);
    thread = std::thread([this] { server->listen(); });
  }
  void TearDown() override {
    server->stop();
    thread.join();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    return c;
  }
  httplib::Headers good() const {
    return {{"X-Quenderby-Token", kToken}, {"Origin", "http://" + host()}};
  }
  std::string stored(const std::string& key) {
    return dumpJson(app.ok("kv_get", {{"key", key}}));
  }
};

TEST_F(ServeFixture, IpcRoundTrip) {
  auto c = client();
  auto set = c.Post("/ipc/kv_set", good(), R"({"key":"k","value":"v"})", "application/json");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->status, 200);
  EXPECT_EQ(set->body, "null");
  auto get = c.Post("/ipc/kv_get", good(), R"({"key":"k"})", "application/json");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->body, "\"v\"");
  EXPECT_EQ(get->get_header_value("Content-Type"), "application/json");

  auto bad = c.Post("/ipc/kv_get", good(), R"({"key":1})", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_NE(bad->body.find("`key`"), std::string::npos);
}

TEST_F(ServeFixture, RefusesRequestsWithoutTheRightTokenHostOrOrigin) {
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  std::string origin = "http://" + host();
  const Case cases[] = {
      {"no token", {{"Origin", origin}}},
      {"wrong token", {{"X-Quenderby-Token", std::string(64, 'f')}, {"Origin", origin}}},
      {"short token", {{"X-Quenderby-Token", "0123"}, {"Origin", origin}}},
      {"foreign host", {{"X-Quenderby-Token", kToken}, {"Origin", origin}, {"Host", "evil.test"}}},
      {"cross-origin", {{"X-Quenderby-Token", kToken}, {"Origin", "http://evil.test"}}},
      {"no origin", {{"X-Quenderby-Token", kToken}}},
      {"token as wrong cookie",
       {{"Cookie", std::string("other=") + kToken}, {"Origin", origin}}},
  };
  auto c = client();
  for (const auto& k : cases) {
    auto res = c.Post("/ipc/kv_set", k.headers, R"({"key":"k","value":"bad"})", "application/json");
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, 403) << k.what;
  }
  EXPECT_EQ(stored("k"), "null");

  auto page = c.Get("/", httplib::Headers{});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

TEST_F(ServeFixture, TokenLandingSetsACookieThatOpensThePage) {
  auto c = client();
  auto landing = c.Get((std::string("/?token=") + kToken).c_str());
  ASSERT_TRUE(landing);
  EXPECT_EQ(landing->status, 303);
  std::string cookie = landing->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);

  auto wrong = c.Get("/?token=nope");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);

  std::string pair = cookie.substr(0, cookie.find(';'));
  auto page = c.Get("/", {{"Cookie", pair}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<script src=\"/bridge.js\"></script>"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self' 'sha256-"),
            std::string::npos);
  auto bridge = c.Get("/bridge.js", {{"Cookie", pair}});
  ASSERT_TRUE(bridge);
  EXPECT_NE(bridge->body.find("__QUENDERBY__"), std::string::npos);
  auto viaCookie = c.Post("/ipc/app_info", {{"Cookie", pair}, {"Origin", "http://" + host()}},
                          "{}", "application/json");
  ASSERT_TRUE(viaCookie);
  EXPECT_EQ(viaCookie->status, 200);
}

TEST_F(ServeFixture, AnswersAreSentUncompressedWhateverTheBrowserOffers) {
  auto c = client();
  httplib::Headers headers = good();
  headers.emplace("Accept-Encoding", "br, gzip, deflate");
  std::string big(200000, 'x');
  auto set = c.Post("/ipc/kv_set", headers, dumpJson(Json{{"key", "big"}, {"value", big}}),
                    "application/json");
  ASSERT_TRUE(set);
  auto get = c.Post("/ipc/kv_get", headers, R"({"key":"big"})", "application/json");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(get->body, dumpJson(Json(big)));
  auto page = c.Get("/", headers);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Encoding"), "");
  EXPECT_NE(page->body.find("</html>"), std::string::npos);
}

TEST_F(ServeFixture, EventsReachAnEventStreamClient) {
  // The reader's thread writes what it received; this one reads it: both under the mutex.
  std::mutex mutex;
  std::condition_variable changed;
  std::string received;
  bool connected = false;
  auto seen = [&] { return received.find("new_request") != std::string::npos; };
  std::thread reader([&] {
    auto c = client();
    c.Get("/events", {{"X-Quenderby-Token", kToken}}, [&](const char* data, size_t size) {
      std::lock_guard lock(mutex);
      received.append(data, size);
      connected = true;
      changed.notify_all();
      return !seen();
    });
  });
  // Emit until the reader has seen the event; the stream may connect after the first emit.
  std::unique_lock lock(mutex);
  for (int i = 0; i < 500 && !seen(); ++i) {
    if (connected) {
      lock.unlock();
      app.state->events.emit("menu", "new_request");
      lock.lock();
    }
    changed.wait_for(lock, std::chrono::milliseconds(10), seen);
  }
  std::string all = received;
  lock.unlock();
  reader.join();
  EXPECT_NE(all.find(R"(data: {"event":"menu","payload":"new_request"})"), std::string::npos)
      << all;
}

// The update thread emits whenever its download moves on; an emit that copied the listeners just
// before the server went away still calls the server's listener afterwards. AddressSanitizer
// reports it if that listener reaches the freed server.
TEST(ServeEvents, UpdateStatusAfterTheServerIsGoneTouchesNothing) {
  test::TestApp app;
  test::Gate inEmit;
  test::Gate release;
  int calls = 0;
  int ahead = app.state->events.subscribe([&](const std::string&, const Json&) {
    ++calls;
    inEmit.open();
    release.wait();
  });
  auto server = std::make_unique<ServeServer>(*app.router, app.state->events, kToken);
  std::thread emitter([&] {
    app.state->events.emit("update-status", Json{{"state", "downloading"}});
  });
  ASSERT_TRUE(inEmit.wait());
  server.reset();
  release.open();
  emitter.join();
  app.state->events.unsubscribe(ahead);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qd
