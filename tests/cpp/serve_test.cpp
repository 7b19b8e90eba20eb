/*
 * Drives the serve HTTP server end to end. The fixture binds a ServeServer to a free port, runs
 * its listen loop on a thread, then stops it and joins that thread in TearDown. Requests go
 * through httplib, or through RawSocket when the test needs bytes a client library would not send:
 * partial, trickled, pipelined or malformed requests. The tests cover the token, host and origin
 * checks, the cookie landing page, the event stream, deadline and body limits, pipelining, and
 * large bodies released by the store mid-send. PiecesFixture runs a bare HttpLoop whose /pieces
 * answers are made on separate threads, to check replies that announce a length and then arrive in
 * pieces.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "commands/command_body_limit.h"

#include "commands/app_state.h"
#include "commands/command_table.h"
#include "http/pretty_printer.h"
#include "shell/serve/http_loop.h"
#include "shell/serve/serve_server.h"
#include "support/gate.h"
#include "support/test_app.h"

namespace qd {
namespace {

// The fixed token the server is built with; good() and authorisedHead() send it. It is 64
// characters long, so the wrong-token case uses another 64-character string and the short case a
// 4-character prefix.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A plain TCP connection to the server, for what an HTTP client library would not send.
class RawSocket {
 public:
  // Connects to the loopback address. A failure is recorded in connected_ rather than thrown, so
  // each test asserts connected() itself.
  explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // Copying is deleted so the descriptor is closed exactly once.
  ~RawSocket() { ::close(fd_); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    // MSG_NOSIGNAL makes a send to a connection the server has closed return an error instead of
    // raising SIGPIPE. A short write counts as failure.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Everything the server sends until it closes the connection or `limit` passes.
  std::string readUntilClosed(std::chrono::milliseconds limit, bool* closed = nullptr) {
    std::string got;
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      // Waits no longer than the time left, but at least 1 ms so a sub-millisecond remainder does
      // not spin with zero timeouts. A timeout or poll error just loops back to the deadline
      // check.
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero means end of file and a negative value means an error such as a reset; both count as
      // the server closing.
      if (n <= 0) {
        if (closed != nullptr) *closed = true;
        return got;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    // The deadline passed with the connection still open.
    if (closed != nullptr) *closed = false;
    return got;
  }
  // The first bytes the server sends within `limit` (empty when none came).
  std::string readSome(std::chrono::milliseconds limit) {
    pollfd p{fd_, POLLIN, 0};
    // Makes one poll and one recv, so it returns at most 4096 bytes; callers loop when they need
    // more.
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return {};
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }
  // Whether the server has closed the connection (a read gives end of file or a reset).
  bool closedByServer() {
    pollfd p{fd_, POLLIN, 0};
    // With a zero timeout, nothing readable yet means not closed.
    if (::poll(&p, 1, 0) <= 0) return false;
    char buffer[4096];
    // If real bytes are waiting, they are read and discarded and the answer is false.
    return ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

struct ServeFixture : ::testing::Test {
  test::TestApp app;
  // Copied from the defaults so a derived fixture's constructor can change the limits before SetUp
  // builds the server.
  HttpLoopLimits limits = ServeServer::defaultLimits();
  std::unique_ptr<ServeServer> server;
  std::thread thread;
  int port = 0;

  void SetUp() override {
    server = std::make_unique<ServeServer>(*app.router, app.state->events, kToken, limits);
    // Binding port 0 gives a free port, which bind returns for the clients to use.
    port = server->bind(0);
    thread = std::thread([this] { server->listen(); });
  }
  void TearDown() override {
    // stop() has to come first, or listen() never returns and the join hangs.
    server->stop();
    thread.join();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    return c;
  }
  // The token plus an Origin that matches the bound host and port, which is what an authorised
  // page sends.
  httplib::Headers good() const {
    return {{"X-Quenderby-Token", kToken}, {"Origin", "http://" + host()}};
  }
  // Reads through the app directly, not over HTTP. An unset key gives "null".
  std::string stored(const std::string& key) { return dumpJson(app.ok("kv_get", {{"key", key}})); }
  // Builds an authorised request head that announces `length` body bytes but contains none, so a
  // test can send the body in full, in part or not at all.
  std::string authorisedHead(const std::string& command, std::size_t length) const {
    return "POST /ipc/" + command + " HTTP/1.1\r\nHost: " + host() +
           "\r\nX-Quenderby-Token: " + kToken + "\r\nOrigin: http://" + host() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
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

  // A wrong-typed argument gets 400, with the argument named in the body.
  auto bad = c.Post("/ipc/kv_get", good(), R"({"key":1})", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_NE(bad->body.find("`key`"), std::string::npos);
}

TEST_F(ServeFixture, DeeplyNestedArgumentsGet400AndTheServerGoesOn) {
  // Deep nesting in each of kv_set's two argument positions.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto c = client();
  for (const auto& body :
       {R"({"key":)" + deep + R"(,"value":"v"})", R"({"key":"k","value":)" + deep + "}"}) {
    auto res = c.Post("/ipc/kv_set", good(), body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_NE(res->body.find("nesting deeper than 512 levels"), std::string::npos) << res->body;
  }
  auto after = c.Post("/ipc/kv_set", good(), R"({"key":"k","value":"v"})", "application/json");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(stored("k"), "\"v\"");
}

TEST_F(ServeFixture, RefusesRequestsWithoutTheRightTokenHostOrOrigin) {
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  std::string origin = "http://" + host();
  // Each case lacks exactly one thing a good request has. "foreign host" overrides Host. The last
  // case shows that the token counts only under the cookie the landing sets, not under any cookie
  // name.
  const Case cases[] = {
      {"no token", {{"Origin", origin}}},
      {"wrong token", {{"X-Quenderby-Token", std::string(64, 'f')}, {"Origin", origin}}},
      {"short token", {{"X-Quenderby-Token", "0123"}, {"Origin", origin}}},
      {"foreign host", {{"X-Quenderby-Token", kToken}, {"Origin", origin}, {"Host", "evil.test"}}},
      {"cross-origin", {{"X-Quenderby-Token", kToken}, {"Origin", "http://evil.test"}}},
      {"no origin", {{"X-Quenderby-Token", kToken}}},
      {"token as wrong cookie", {{"Cookie", std::string("other=") + kToken}, {"Origin", origin}}},
  };
  auto c = client();
  for (const auto& k : cases) {
    auto res = c.Post("/ipc/kv_set", k.headers, R"({"key":"k","value":"bad"})", "application/json");
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, 403) << k.what;
  }
  // None of the refused writes reached the store.
  EXPECT_EQ(stored("k"), "null");

  // Without a token or cookie, the page itself is refused too.
  auto page = c.Get("/", httplib::Headers{});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

TEST_F(ServeFixture, TokenLandingSetsACookieThatOpensThePage) {
  auto c = client();
  // The token in the query gets a 303 redirect that sets the session cookie.
  auto landing = c.Get((std::string("/?token=") + kToken).c_str());
  ASSERT_TRUE(landing);
  EXPECT_EQ(landing->status, 303);
  std::string cookie = landing->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);

  auto wrong = c.Get("/?token=nope");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);

  // Keeps only the name=value part, before the first attribute.
  std::string pair = cookie.substr(0, cookie.find(';'));
  auto page = c.Get("/", {{"Cookie", pair}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<script src=\"/bridge.js\"></script>"), std::string::npos);
  // Scripts are limited to the server's own origin plus hashed inline ones.
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self' 'sha256-"),
            std::string::npos);
  auto bridge = c.Get("/bridge.js", {{"Cookie", pair}});
  ASSERT_TRUE(bridge);
  EXPECT_NE(bridge->body.find("__QUENDERBY__"), std::string::npos);
  // The cookie plus a matching Origin is enough for a command, with no token header.
  auto viaCookie = c.Post("/ipc/app_info", {{"Cookie", pair}, {"Origin", "http://" + host()}}, "{}",
                          "application/json");
  ASSERT_TRUE(viaCookie);
  EXPECT_EQ(viaCookie->status, 200);
}

TEST_F(ServeFixture, AnswersAreSentUncompressedWhateverTheBrowserOffers) {
  auto c = client();
  httplib::Headers headers = good();
  headers.emplace("Accept-Encoding", "br, gzip, deflate");
  // A 200000-byte value, so any compressed answer would differ from the plain dump compared below.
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
  // Reads `received`, so it is only called with the mutex held.
  auto seen = [&] { return received.find("new_request") != std::string::npos; };
  std::thread reader([&] {
    auto c = client();
    // Returning false once the event is seen ends the streaming Get, so the reader thread can be
    // joined.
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
  // At most 500 rounds of up to 10 ms each, about five seconds. The loop emits only once the
  // reader has got its first bytes.
  for (int i = 0; i < 500 && !seen(); ++i) {
    if (connected) {
      // The mutex is released around emit so the reader thread is not held off while the event is
      // being delivered.
      lock.unlock();
      app.state->events.emit("menu", "new_request");
      lock.lock();
    }
    changed.wait_for(lock, std::chrono::milliseconds(10), seen);
  }
  // Copied under the lock before the join, while the reader might still be writing.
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
  // Subscribed before the server exists, so emit reaches this listener first. It signals inEmit
  // and then blocks until release, which holds the emit open.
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
  // The server is destroyed while the emit is paused. Releasing the emit then lets it go on to the
  // listeners it already holds.
  server.reset();
  release.open();
  emitter.join();
  app.state->events.unsubscribe(ahead);
  // The blocking listener ran exactly once.
  EXPECT_EQ(calls, 1);
}

// Slow clients hold no thread: 100 connections that trickle their requests a byte at a time,
// without a token, while an authorised caller's answers all come back before any of them is let go.
TEST_F(ServeFixture, TricklingConnectionsDoNotLockOutThePage) {
  // A request line and Host with no token; the open X-Pad header keeps the request from ever
  // completing.
  const std::string partial = "POST /ipc/kv_set HTTP/1.1\r\nHost: " + host() + "\r\nX-Pad: ";
  std::vector<std::unique_ptr<RawSocket>> slow;
  for (int i = 0; i < 100; ++i) {
    slow.push_back(std::make_unique<RawSocket>(port));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->send(partial.substr(0, 1));
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    // Past the request line the pad header grows for as long as the test runs.
    for (std::size_t at = 1; !done; ++at) {
      // Each round sends every socket the next byte of `partial`, then 'x' once `partial` is used
      // up. Rounds are about 200 ms apart, and `done` is checked every 10 ms so the thread stops
      // promptly.
      for (auto& s : slow) s->send(at < partial.size() ? partial.substr(at, 1) : "x");
      for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(10ms);
    }
  });
  auto c = client();
  // Ten authorised writes must each succeed while all 100 slow requests are still in progress.
  for (int i = 0; i < 10; ++i) {
    auto res =
        c.Post("/ipc/kv_set", good(), dumpJson(Json{{"key", "k"}, {"value", std::to_string(i)}}),
               "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  // A server that gives each connection a thread answers only once slow ones are dropped.
  int stillOpen = 0;
  // Counted before `done` is set, while the trickle is still running; 100 still open means no slow
  // connection was dropped to make room.
  for (auto& s : slow) stillOpen += s->closedByServer() ? 0 : 1;
  done = true;
  trickle.join();
  EXPECT_EQ(stillOpen, 100);
  // The tenth write, i = 9, is the last one stored.
  EXPECT_EQ(stored("k"), "\"9\"");
}

// A 1 s request deadline and a 64 KiB body limit, set in the constructor so they are in place
// before SetUp builds the server.
struct ServeLimitsFixture : ServeFixture {
  ServeLimitsFixture() {
    limits.requestDeadline = 1s;
    limits.maxBody = 64 * 1024;
  }
};

// A request must arrive whole within its deadline, however steadily its bytes come.
TEST_F(ServeLimitsFixture, ARequestThatKeepsTricklingIsCutOffAtItsDeadline) {
  RawSocket slow(port);
  ASSERT_TRUE(slow.connected());
  // The head announces 1000 body bytes. The index wraps around, so once the head is sent the same
  // bytes keep coming as body, one every 50 ms, for up to 10 s.
  const std::string head = authorisedHead("kv_set", 1000);
  auto start = Clock::now();
  bool cut = false;
  for (std::size_t at = 0; Clock::now() - start < 10s; at = (at + 1) % head.size()) {
    if (!slow.send(head.substr(at, 1)) || slow.closedByServer()) {
      cut = true;
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  auto took = Clock::now() - start;
  EXPECT_TRUE(cut);
  // The cut comes no earlier than the 1 s deadline, allowing 100 ms of slack.
  EXPECT_GE(took, 900ms);
  EXPECT_EQ(stored("k"), "null");
}

// A body over the limit is refused from its stated length, before any of it is sent; so is an
// unauthorised one, whatever its length.
TEST_F(ServeFixture, BodiesOverTheChannelLimitGet413WithoutBeingRead) {
  struct Case {
    const char* what;
    std::string head;
    const char* status;
  };
  // The lengths are one byte past kMaxCommandBodyBytes and 8 GiB (8 << 30). The unauthorised case
  // is refused with 403 instead. Only the head and a few body bytes are sent, so the server must
  // answer and close without waiting for the rest.
  const Case cases[] = {
      {"over the limit", authorisedHead("kv_set", kMaxCommandBodyBytes + 1), " 413 "},
      {"far over it", authorisedHead("import_text", std::size_t{8} << 30), " 413 "},
      {"unauthorised",
       "POST /ipc/kv_set HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 1000000\r\n\r\n",
       " 403 "},
  };
  for (const auto& c : cases) {
    RawSocket raw(port);
    ASSERT_TRUE(raw.send(c.head + "{\"key\":")) << c.what;
    bool closed = false;
    std::string answer = raw.readUntilClosed(10s, &closed);
    // rfind at position 0 checks that the answer begins with a status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1", 0), 0u) << c.what << ": " << answer;
    EXPECT_NE(answer.find(c.status), std::string::npos) << c.what << ": " << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
    EXPECT_TRUE(closed) << c.what;
  }
  // A normal command afterwards shows the server is still serving.
  auto after = client().Post("/ipc/app_info", good(), "{}", "application/json");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

TEST_F(ServeLimitsFixture, ABodyGrowingPastTheLimitGets413) {
  RawSocket raw(port);
  std::string head = "POST /ipc/kv_set HTTP/1.1\r\nHost: " + host() +
                     "\r\nX-Quenderby-Token: " + kToken + "\r\nOrigin: http://" + host() +
                     "\r\nTransfer-Encoding: chunked\r\n\r\n";
  ASSERT_TRUE(raw.send(head));
  const std::string piece(16 * 1024, 'x');
  char size[16];
  // Chunk sizes are hexadecimal: 16384 is written "4000\r\n". Five chunks make 80 KiB, past the 64
  // KiB limit, with no Content-Length to refuse in advance.
  std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
  for (int i = 0; i < 5; ++i) raw.send(size + piece + "\r\n");
  std::string answer = raw.readUntilClosed(10s);
  EXPECT_NE(answer.find(" 413 "), std::string::npos) << answer;
}

// Keep-alive and pipelining: answers come back in order on one connection; a HEAD gets the head
// alone; a request that is not HTTP gets 400 and the connection ends.
// A JSON array of about `bytes` bytes, with strings, numbers and nesting.
std::string largeJson(std::size_t bytes) {
  // Adds items until the text reaches `bytes`, so it can exceed that by up to one item plus the
  // closing bracket. The strings hold escaped quotes, non-ASCII text and structural characters, so
  // a pretty-printer has to respect string boundaries.
  std::string text = "[";
  for (int i = 0; text.size() < bytes; ++i) {
    if (i > 0) text += ',';
    text += R"({"id":)" + std::to_string(i) + R"(,"name":"item \")" + std::to_string(i) +
            R"(\"","tags":["a","b",{"deep":[1,2.5,null,true]}],"note":"é ✓ { } [ ] , :"})";
  }
  return text + "]";
}

// A body answered from the store is sent from where it is kept: it stays whole even when the
// store lets go of it while the answer is still being written.
TEST_F(ServeFixture, LargeBodiesArriveIntactWhileTheStoreDropsThem) {
  // The test keeps its own reference to the body so it can compare the answer after the store has
  // let go of it.
  auto body = std::make_shared<const std::string>(largeJson(24 * 1000 * 1000));
  app.state->http.keep("big", body);
  const std::string args = R"({"execId":"big"})";
  RawSocket raw(port);
  ASSERT_TRUE(raw.send(authorisedHead("response_body", args.size()) + args));
  // The first bytes arriving means the answer has started before the store is made to drop the
  // body.
  std::string got = raw.readSome(30s);
  ASSERT_FALSE(got.empty());
  // Keeping kMaxFinished new bodies pushes "big" out of the store, which the next line asserts.
  for (std::size_t i = 0; i < HttpState::kMaxFinished; ++i)
    app.state->http.keep("small" + std::to_string(i), std::make_shared<const std::string>("x"));
  ASSERT_EQ(app.state->http.find("big"), nullptr);
  const std::size_t headEnd = got.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos) << got.substr(0, 200);
  EXPECT_NE(got.find("Content-Length: " + std::to_string(body->size())), std::string::npos);
  // Reads on until the whole announced body is in, or 30 s pass with nothing new.
  while (got.size() < headEnd + 4 + body->size()) {
    std::string more = raw.readSome(30s);
    if (more.empty()) break;
    got += more;
  }
  EXPECT_TRUE(got.compare(headEnd + 4, std::string::npos, *body) == 0)
      << "got " << got.size() - headEnd - 4 << " of " << body->size() << " bytes";

  // The pretty form, whole and cut, goes out as printed.
  app.state->http.keep("again", body);
  const std::string printed = prettyPrintJson(*body);
  auto c = client();
  c.set_read_timeout(60, 0);
  // A null limit asks for the whole printed form. 5000007 asks for exactly its first 5000007
  // bytes.
  for (const Json& limit : {Json(nullptr), Json(5 * 1000 * 1000 + 7)}) {
    auto answer = c.Post("/ipc/response_body", good(),
                         dumpJson(Json{{"execId", "again"}, {"pretty", true}, {"limit", limit}}),
                         "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const std::size_t expected = limit.is_null() ? printed.size() : limit.get<std::size_t>();
    ASSERT_EQ(answer->body.size(), expected) << limit;
    EXPECT_TRUE(answer->body == std::string_view(printed).substr(0, expected)) << limit;
  }
}

TEST_F(ServeFixture, PipelinedRequestsAreAnsweredInOrder) {
  RawSocket raw(port);
  const std::string set = R"({"key":"p","value":"1"})";
  const std::string get = R"({"key":"p"})";
  // Three requests in one send. The closing HEAD carries Connection: close, so the server ends the
  // connection after it and readUntilClosed returns.
  ASSERT_TRUE(raw.send(authorisedHead("kv_set", set.size()) + set +
                       authorisedHead("kv_get", get.size()) + get + "HEAD /bridge.js HTTP/1.1\r\n" +
                       "Host: " + host() + "\r\nX-Quenderby-Token: " + kToken +
                       "\r\nConnection: close\r\n\r\n"));
  std::string answers = raw.readUntilClosed(10s);
  std::size_t first = answers.find("HTTP/1.1 200");
  std::size_t second = answers.find("HTTP/1.1 200", first + 1);
  std::size_t third = answers.find("HTTP/1.1 200", second + 1);
  ASSERT_NE(third, std::string::npos) << answers;
  // kv_get answering "1" shows it ran after the kv_set sent before it on the same connection.
  EXPECT_NE(answers.find("\r\n\r\nnull"), std::string::npos) << answers;
  EXPECT_NE(answers.find("\r\n\r\n\"1\""), std::string::npos) << answers;
  // The bridge script's marker is absent, so the HEAD answer carried no body, but its content type
  // is still announced after the third status line.
  EXPECT_EQ(answers.find("__QUENDERBY__"), std::string::npos) << "HEAD carried a body";
  EXPECT_NE(answers.find("text/javascript", third), std::string::npos);

  RawSocket garbage(port);
  // Bytes that are not HTTP must get 400 and a closed connection.
  ASSERT_TRUE(garbage.send("\x01\x02 nonsense\r\n\r\n"));
  EXPECT_NE(garbage.readUntilClosed(10s).find("HTTP/1.1 400"), std::string::npos);
}

// An HTTP loop whose answers are made on threads of their own, as the command pool makes them:
// "/pieces" is answered by `pieces`, anything else with "ok".
struct PiecesFixture : ::testing::Test {
  // Set by each test before it sends; a maker thread calls it with its own copy of the reply.
  std::function<void(const HttpReply&)> pieces;
  std::mutex mutex;
  std::vector<std::thread> makers;
  // The first handler returns an empty optional for every request. The second answers /pieces from
  // a new thread and everything else inline with "ok".
  HttpLoop loop{HttpLoopLimits{},
                [](const ServeRequest&) { return std::optional<ServeResponse>(); },
                [this](ServeRequest& req, HttpReply reply) {
                  if (req.path != "/pieces") {
                    reply.respond(ServeResponse::text(200, "ok"));
                    return;
                  }
                  std::lock_guard lock(mutex);
                  // `makers` is guarded because this handler runs on the loop thread while tests
                  // and TearDown join the threads.
                  makers.emplace_back([this, reply] { pieces(reply); });
                }};
  std::thread thread;
  int port = 0;

  void SetUp() override {
    port = loop.bind(0);
    ASSERT_GT(port, 0);
    thread = std::thread([this] { loop.run(); });
  }
  void TearDown() override {
    {
      // Every answer-making thread is joined before the loop is stopped.
      std::lock_guard lock(mutex);
      for (auto& maker : makers) maker.join();
    }
    loop.stop();
    thread.join();
  }

  // A head with no body. `close` adds Connection: close so the server ends the connection after
  // that request.
  static std::string get(const std::string& method, const std::string& path, bool close = false) {
    return method + " " + path + " HTTP/1.1\r\nHost: x\r\n" +
           (close ? "Connection: close\r\n" : "") + "\r\n";
  }
  static ServeResponse head() {
    ServeResponse response;
    response.headers = {{"Content-Type", "application/octet-stream"}};
    return response;
  }
};

// The first piece goes out before the next is made, under the announced length, and once all
// have come the connection takes the next request; empty pieces change nothing. A HEAD request
// gets the head alone.
TEST_F(PiecesFixture, PiecesGoOutAsTheyComeUnderTheirLength) {
  test::Gate firstRead;
  pieces = [&](const HttpReply& reply) {
    // Announces 9 bytes: "abcd" now, an empty piece, then "efghi" once the test has read the first
    // piece, 4 + 5 = 9.
    reply.begin(head(), 9);
    reply.piece(SharedBytes(std::string("abcd")));
    firstRead.wait();
    reply.piece(SharedBytes(std::string()));
    reply.piece(SharedBytes(std::string("efghi")));
  };
  RawSocket raw(port);
  ASSERT_TRUE(raw.send(get("POST", "/pieces") + get("GET", "/next", true)));
  std::string got;
  while (got.find("abcd") == std::string::npos) {
    std::string more = raw.readSome(30s);
    ASSERT_FALSE(more.empty()) << got;
    got += more;
  }
  EXPECT_NE(got.find("Content-Length: 9\r\n"), std::string::npos) << got;
  // The maker is still blocked, so only the first piece can have gone out.
  EXPECT_EQ(got.find("efghi"), std::string::npos);
  firstRead.open();
  bool closed = false;
  got += raw.readUntilClosed(30s, &closed);
  EXPECT_TRUE(closed);
  const std::size_t body = got.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos);
  // The 9 body bytes are followed directly by the next answer's 17-byte status line, with nothing
  // in between.
  EXPECT_EQ(got.substr(body + 4, 9 + 17), "abcdefghiHTTP/1.1 200 OK\r\n") << got;
  EXPECT_EQ(got.substr(got.size() - 2), "ok");

  RawSocket headOnly(port);
  // The handler still announces 9 bytes for HEAD, but none of them may reach the client.
  ASSERT_TRUE(headOnly.send(get("HEAD", "/pieces") + get("GET", "/next", true)));
  got = headOnly.readUntilClosed(30s, &closed);
  EXPECT_TRUE(closed);
  EXPECT_NE(got.find("Content-Length: 9\r\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("abcd"), std::string::npos) << got;
  EXPECT_EQ(got.substr(got.size() - 2), "ok") << got;
}

// An answer that cannot be finished, or that brings more than it announced, ends with its
// connection: the client sees it cut short, never a body that passes for whole.
TEST_F(PiecesFixture, AnAbortedOrOverlongAnswerDropsTheConnection) {
  struct Case {
    std::size_t length;
    std::vector<std::string> pieces;
    bool abort;
    std::string bodySeen;
  };
  // In the first two cases, 10 bytes are announced and the answer is aborted after "abc" or after
  // nothing. In the third, 4 are announced and "abc" then "de" bring 5, so "abc" goes out and the
  // connection drops before "de". In the last, the first piece already exceeds the 2 announced, so
  // no body is seen.
  for (const Case& c : std::vector<Case>{{10, {"abc"}, true, "abc"},
                                         {10, {}, true, ""},
                                         {4, {"abc", "de"}, false, "abc"},
                                         {2, {"abc"}, false, ""}}) {
    pieces = [&](const HttpReply& reply) {
      reply.begin(head(), c.length);
      for (const std::string& piece : c.pieces) reply.piece(SharedBytes(piece));
      if (c.abort) reply.abort();
    };
    RawSocket raw(port);
    ASSERT_TRUE(raw.send(get("POST", "/pieces") + get("GET", "/next")));
    bool closed = false;
    std::string got = raw.readUntilClosed(30s, &closed);
    EXPECT_TRUE(closed) << got;
    const std::size_t body = got.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << got;
    // Everything after the head equals the expected body, which also shows /next got no answer
    // before the connection ended.
    EXPECT_EQ(got.substr(body + 4), c.bodySeen) << got;
    {
      std::lock_guard lock(mutex);
      // Joined for each case, because `pieces` captures the current case by reference; clearing
      // stops TearDown from joining these threads again.
      for (auto& maker : makers) maker.join();
      makers.clear();
    }
  }
}

}  // namespace
}  // namespace qd
