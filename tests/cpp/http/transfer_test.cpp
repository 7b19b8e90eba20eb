/*
 * Tests performTransfer, which runs one HttpRequest and returns a TransferOutcome holding either
 * an HttpResponse or an HttpError, plus the cookie jar sent and the jar that comes back. Most
 * cases use the TransferTest fixture, whose loopback server records the last request after
 * routing, under a mutex, and answers by path. Tests call run, which supplies a cancel flag that
 * never flips, then compare the outcome with lastSeen. Other cases need a raw socket server for
 * exact bytes, a closed port, IPv6, TLS or HTTP/2 servers, or half a gigabyte of data. The
 * response and failure helpers turn a wrong variant into a test failure and return an empty static
 * object, so the test can go on.
 */
#include "http/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>

#include "support/closed_port.h"
#include "support/gate.h"
#include "support/loopback_server.h"
#include "support/nghttpd_server.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"
#include "support/tls_files.h"

namespace qd {
namespace {

using test::Gate;
using test::LoopbackServer;

// What the server saw of the last request.
struct Seen {
  std::string method;
  std::string body;
  // The case-insensitive comparator makes lookups ignore header case, and a multimap keeps
  // repeated headers in arrival order.
  std::multimap<std::string, std::string, httplib::detail::ci> headers;
  bool has(const std::string& name) const { return headers.count(name) > 0; }
  // Returns the first value for the name, or "<absent>" so a missing header shows up in the
  // failure text.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "<absent>" : it->second;
  }
  // Returns every value for the name in the order received, which is how duplicate and
  // single-header checks are made.
  std::vector<std::string> all(const std::string& name) const {
    std::vector<std::string> out;
    auto [from, to] = headers.equal_range(name);
    for (auto it = from; it != to; ++it) out.push_back(it->second);
    return out;
  }
};

// The execId "exec-1" is what ResponseFactsOfAPlainExchange expects the response to echo back.
HttpRequest requestTo(const std::string& url, const std::string& method = "GET") {
  HttpRequest r;
  r.method = method;
  r.url = url;
  r.execId = "exec-1";
  return r;
}

// Defaults to no jar and default limits. The cancel flag stays false, so only
// CancellingASlowDownloadStopsIt calls performTransfer directly.
TransferOutcome run(const HttpRequest& request,
                    const std::optional<std::vector<Cookie>>& jar = std::nullopt,
                    TransferLimits limits = {}) {
  std::atomic<bool> cancel{false};
  return performTransfer(request, jar, cancel, limits);
}

// On an error outcome it records a failure naming the kind and message, then returns a static
// empty response so later checks don't crash.
const HttpResponse& response(const TransferOutcome& outcome) {
  if (const auto* error = std::get_if<HttpError>(&outcome.result)) {
    ADD_FAILURE() << "transfer failed: " << error->kind << ": " << error->message;
    static const HttpResponse empty;
    return empty;
  }
  return std::get<HttpResponse>(outcome.result);
}

// Mirror of response: an unexpected success becomes a failure, and a static empty error is
// returned.
const HttpError& failure(const TransferOutcome& outcome) {
  if (!std::holds_alternative<HttpError>(outcome.result)) {
    ADD_FAILURE() << "transfer unexpectedly succeeded";
    static const HttpError none;
    return none;
  }
  return std::get<HttpError>(outcome.result);
}

// Compares names case-sensitively and returns the first match, or "<absent>" when none is found.
std::string headerOf(const HttpResponse& r, const std::string& name) {
  for (const auto& [k, v] : r.headers) {
    if (k == name) return v;
  }
  return "<absent>";
}

// One plain server for most cases: it records every request and answers by path.
struct TransferTest : ::testing::Test {
  LoopbackServer server;
  Gate release;    // opened at the end so blocked handlers finish
  Gate streaming;  // opened by /slow-body once its first bytes are out
  // The post-routing handler runs on a server thread, so every access to seen takes this lock.
  std::mutex mutex;
  Seen seen;

  void SetUp() override {
    auto& http = server.http();
    // After routing, so the request body has been read.
    http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex);
      seen.method = req.method;
      seen.body = req.body;
      seen.headers.clear();
      for (const auto& [k, v] : req.headers) seen.headers.emplace(k, v);
    });
    auto echo = [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ok", "text/plain");
    };
    // The same echo answers six methods, so the method tests can all hit one path.
    for (const char* path : {"/echo"}) {
      http.Get(path, echo);
      http.Post(path, echo);
      http.Put(path, echo);
      http.Patch(path, echo);
      http.Delete(path, echo);
      http.Options(path, echo);
    }
    // A chain of three redirects ending at /final. Each hop sets its own X-Hop, so a test can tell
    // whether intermediate headers leak into the final response.
    http.Get("/r3", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Hop", "3");
      res.set_redirect("/r2");
    });
    http.Get("/r2", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Hop", "2");
      res.set_redirect("/r1");
    });
    http.Get("/r1", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Hop", "1");
      res.set_redirect("/final");
    });
    http.Get("/final", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Final", "yes");
      res.set_content("{\"done\":true}", "application/json");
    });
    http.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
      // A gzip-encoded body. Its length is taken as sizeof minus the terminating NUL so the
      // embedded zero bytes are kept.
      static const char gz[] =
          "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x57\x48\xaf\xca\x2c\x50"
          "\x28\xcf\x2f\xca\x49\x01\x00\x6b\x7d\xe8\xb7\x10\x00\x00\x00";
      res.set_header("Content-Encoding", "gzip");
      res.set_content(std::string(gz, sizeof gz - 1), "text/plain; charset=UTF-8");
    });
    http.Get("/nocontent",
             [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    http.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'),
                      "application/octet-stream");
    });
    http.Get("/cookies", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "fresh=1; Path=/");
      res.set_content("ok", "text/plain");
    });
    // Sends n headers of 1000 bytes each, making the response head large enough to pass the log
    // cap.
    http.Get("/many-headers", [](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.get_param_value("n"));
      for (int i = 0; i < n; ++i)
        res.set_header("X-Filler-" + std::to_string(i), std::string(1000, 'f'));
      res.set_content("ok", "text/plain");
    });
    // Holds the response until release opens, which is what the timeout test waits against.
    http.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      release.wait();
      res.set_content("late", "text/plain");
    });
    // Same gating as SendCommandsTest: 11 bytes go out, streaming opens, then the provider blocks
    // until release.
    http.Get("/slow-body", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain",
                                       [this](size_t offset, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                           sink.write("first bytes", 11);
                                           streaming.open();
                                           return true;
                                         }
                                         release.wait();
                                         sink.done();
                                         return true;
                                       });
    });
    http.Post("/multipart", [](const httplib::Request& req, httplib::Response& res) {
      std::string out;
      // req.files is a multimap keyed by part name, so the lines come out in name order; that is
      // why "empty" appears first in the expected text.
      for (const auto& [name, file] : req.files) {
        out += name + "|" + file.filename + "|" + file.content_type + "|" + file.content + "\n";
      }
      res.set_content(out, "text/plain");
    });
    server.start();
  }

  void TearDown() override {
    release.open();
    server.stop();
  }

  // Returns a copy under the lock so the caller can read it while the server handles more
  // requests.
  Seen lastSeen() {
    std::lock_guard lock(mutex);
    return seen;
  }
};

TEST_F(TransferTest, MethodIsTrimmedUpperCasedAndDefaultsToGet) {
  struct Case {
    const char* given;
    const char* sent;
  };
  // Surrounding whitespace is trimmed and letters uppercased; an empty or whitespace-only method
  // becomes GET.
  for (Case c :
       {Case{"  post ", "POST"}, Case{"", "GET"}, Case{" \t ", "GET"}, Case{"delete", "DELETE"},
        Case{"\tpatch\n", "PATCH"}, Case{"options", "OPTIONS"}}) {
    auto outcome = run(requestTo(server.url("/echo"), c.given));
    EXPECT_EQ(response(outcome).status, 200) << c.given;
    EXPECT_EQ(lastSeen().method, c.sent) << "given '" << c.given << "'";
  }
}

TEST_F(TransferTest, PostWithoutBodySendsZeroLengthAndNoContentType) {
  auto outcome = run(requestTo(server.url("/echo"), "POST"));
  EXPECT_EQ(response(outcome).status, 200);
  Seen s = lastSeen();
  EXPECT_EQ(s.method, "POST");
  // A bodiless POST still states a zero length, but sends no Content-Type and no Expect.
  EXPECT_EQ(s.header("Content-Length"), "0");
  EXPECT_FALSE(s.has("Content-Type"));
  EXPECT_FALSE(s.has("Expect"));
  EXPECT_EQ(s.body, "");
}

TEST_F(TransferTest, DeleteWithoutBodySendsNoBodyAtAll) {
  auto outcome = run(requestTo(server.url("/echo"), "DELETE"));
  EXPECT_EQ(response(outcome).status, 200);
  Seen s = lastSeen();
  EXPECT_EQ(s.method, "DELETE");
  // A bodiless DELETE carries neither Content-Length nor Transfer-Encoding.
  EXPECT_FALSE(s.has("Content-Length"));
  EXPECT_FALSE(s.has("Transfer-Encoding"));
  EXPECT_FALSE(s.has("Content-Type"));
}

TEST_F(TransferTest, HeadAsksForHeadersOnly) {
  auto outcome = run(requestTo(server.url("/final"), "head"));
  const HttpResponse& r = response(outcome);
  EXPECT_EQ(lastSeen().method, "HEAD");
  EXPECT_EQ(r.status, 200);
  // HEAD yields an empty body and the bodyKind "empty", while contentType still comes from the
  // headers.
  EXPECT_EQ(r.body->size(), 0u);
  EXPECT_EQ(r.bodyKind, "empty");
  EXPECT_EQ(r.contentType, "application/json");
}

TEST_F(TransferTest, HeaderValuesReachTheServerAsWritten) {
  HttpRequest r = requestTo(server.url("/echo"));
  // CR and LF inside a value each become a space, so "\r\n" turns into two spaces. Names are
  // trimmed, a whitespace-only name is dropped, and duplicates keep their order.
  r.headers = {{"X-Broken", "one\r\ntwo\nthree"},
               {"  X-Trimmed  ", " kept spaces"},
               {"   ", "ignored"},
               {"X-Order", "1"},
               {"X-Order", "2"}};
  auto outcome = run(r);
  EXPECT_EQ(response(outcome).status, 200);
  Seen s = lastSeen();
  EXPECT_EQ(s.header("X-Broken"), "one  two three");
  EXPECT_EQ(s.header("X-Trimmed"), "kept spaces");  // the server trims its side
  EXPECT_EQ(s.all("X-Order"), (std::vector<std::string>{"1", "2"}));
  // A default User-Agent is added when the user gives none.
  EXPECT_EQ(s.header("User-Agent"), "Quenderby/0.1.3");
  EXPECT_FALSE(s.has("Expect"));
}

// cpp-httplib drops empty header values, so these look at the raw bytes on the wire.
TEST(TransferWire, EmptyValuesAndLineBreaksInHeaders) {
  // Canned reply with status 299 and an empty reason phrase; heads() returns each request head as
  // the server read it.
  test::RawHttpServer raw("HTTP/1.1 299 \r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  HttpRequest r = requestTo(raw.url("/x"), " get ");
  // An empty value, CR/LF in a value, a newline in a name, and an empty name are the cases
  // cpp-httplib would hide.
  r.headers = {{"X-Empty", ""}, {"X-Broken", "a\rb\nc"}, {"X\nKey", "v"}, {"", "no key"}};
  auto outcome = run(r);
  const HttpResponse& resp = response(outcome);
  EXPECT_EQ(resp.status, 299);
  EXPECT_EQ(resp.statusText, "");
  auto heads = raw.heads();
  ASSERT_EQ(heads.size(), 1u);
  const std::string& head = heads[0];
  EXPECT_EQ(head.rfind("GET /x HTTP/1.1\r\n", 0), 0u) << head;
  // An empty value goes out as "X-Empty:" with no trailing space.
  EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nX-Broken: a b c\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nX Key: v\r\n"), std::string::npos) << head;
  // A header with an empty name is dropped entirely.
  EXPECT_EQ(head.find("no key"), std::string::npos) << head;
  // The head is cut before its final CRLF, so the default User-Agent (added last) ends it.
  EXPECT_EQ(head.substr(head.size() - 29), "\r\nUser-Agent: Quenderby/0.1.3") << head;
  EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
}

TEST_F(TransferTest, UserAgentAndExpectOverrides) {
  HttpRequest r = requestTo(server.url("/echo"), "POST");
  r.headers = {{"user-agent", "Custom/2"}, {"EXPECT", "100-continue"}};
  r.body.kind = OutBody::Kind::Text;
  r.body.text = "payload";
  auto outcome = run(r);
  EXPECT_EQ(response(outcome).status, 200);
  Seen s = lastSeen();
  // A user-agent given in other case replaces the default rather than adding a second value. A
  // user-set Expect is passed through.
  EXPECT_EQ(s.all("User-Agent"), std::vector<std::string>{"Custom/2"});
  EXPECT_EQ(s.header("Expect"), "100-continue");
  EXPECT_EQ(s.body, "payload");
}

TEST_F(TransferTest, TextBodyHasNoDefaultContentTypeUnlessTheUserSetsOne) {
  HttpRequest r = requestTo(server.url("/echo"), "put");
  r.body.kind = OutBody::Kind::Text;
  r.body.text = "{\"a\":1}";
  run(r);
  Seen s = lastSeen();
  EXPECT_EQ(s.method, "PUT");
  EXPECT_EQ(s.body, "{\"a\":1}");
  // A text body gets no default Content-Type; a user-set one is sent as written.
  EXPECT_FALSE(s.has("Content-Type"));

  r.headers = {{"Content-Type", "application/json"}};
  run(r);
  EXPECT_EQ(lastSeen().header("Content-Type"), "application/json");
}

TEST_F(TransferTest, FileBodyIsStreamedAndAMissingFileFailsBeforeSending) {
  test::TempDir dir;
  // The body holds a NUL byte; its 9-byte length shows the file is sent in binary with its exact
  // size.
  std::ofstream(dir.file("body.bin"), std::ios::binary) << std::string("file\0body", 9);
  HttpRequest r = requestTo(server.url("/echo"), "POST");
  r.body.kind = OutBody::Kind::File;
  r.body.path = dir.file("body.bin");
  EXPECT_EQ(response(run(r)).status, 200);
  EXPECT_EQ(lastSeen().body, std::string("file\0body", 9));
  EXPECT_EQ(lastSeen().header("Content-Length"), "9");

  r.body.path = dir.file("missing.bin");
  auto outcome = run(r);
  const HttpError& e = failure(outcome);
  EXPECT_EQ(e.kind, "file");
  // A missing file fails before connecting: kind "file", the OS error text, no timings and an
  // empty log.
  EXPECT_EQ(e.message, "Cannot open " + r.body.path + ": No such file or directory (os error 2)");
  EXPECT_FALSE(e.timings.has_value());
  EXPECT_TRUE(e.log.empty());
}

TEST_F(TransferTest, MultipartPartsGoOutAsFormData) {
  test::TempDir dir;
  std::ofstream(dir.file("note.txt")) << "file text";
  HttpRequest r = requestTo(server.url("/multipart"), "POST");
  r.body.kind = OutBody::Kind::Multipart;
  // Each part gives name, text, file path and content type. A file part takes its filename from
  // the path and is sent as text/plain, and an empty content type is sent empty.
  r.body.parts = {{"plain", std::string("value 1"), std::nullopt, std::nullopt},
                  {"typed", std::string("{}"), std::nullopt, std::string("application/json")},
                  {"upload", std::nullopt, dir.file("note.txt"), std::nullopt},
                  {"empty", std::nullopt, std::nullopt, std::string("")}};
  auto outcome = run(r);
  const HttpResponse& resp = response(outcome);
  ASSERT_TRUE(resp.body);
  EXPECT_EQ(*resp.body,
            "empty|||\n"
            "plain|||value 1\n"
            "typed||application/json|{}\n"
            "upload|note.txt|text/plain|file text\n");
  EXPECT_NE(lastSeen().header("Content-Type").find("multipart/form-data; boundary="),
            std::string::npos);

  // One missing part file fails the whole transfer with "File not found".
  r.body.parts.push_back({"gone", std::nullopt, dir.file("gone.txt"), std::nullopt});
  auto missing = run(r);
  const HttpError& e = failure(missing);
  EXPECT_EQ(e.kind, "file");
  EXPECT_EQ(e.message, "File not found: " + dir.file("gone.txt"));
}

TEST_F(TransferTest, JarOnLetsTheUserCookieHeaderOverrideJarCookies) {
  std::vector<Cookie> jar = {
      {"127.0.0.1", false, "/", false, 0, "a", "from-jar", false},
      {"127.0.0.1", false, "/", false, 0, "c", "jar-only", false},
      {"other.example", false, "/", false, 0, "d", "elsewhere", false},
  };
  HttpRequest r = requestTo(server.url("/cookies"));
  // The user header has stray spaces and an empty item; its "a" overrides the jar's "a".
  r.headers = {{"Cookie", "  a=user; b=2;; "}};
  auto outcome = run(r, jar);
  EXPECT_EQ(response(outcome).status, 200);
  std::vector<std::string> cookies = lastSeen().all("Cookie");
  // The user's pairs and the jar's non-overridden ones are merged into a single Cookie header.
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_NE(cookies[0].find("a=user"), std::string::npos) << cookies[0];
  EXPECT_NE(cookies[0].find("b=2"), std::string::npos) << cookies[0];
  EXPECT_NE(cookies[0].find("c=jar-only"), std::string::npos) << cookies[0];
  EXPECT_EQ(cookies[0].find("from-jar"), std::string::npos) << cookies[0];
  EXPECT_EQ(cookies[0].find("elsewhere"), std::string::npos) << cookies[0];

  // jarSent is the jar minus cookies the header overrode (3 minus "a" = 2). jarBack keeps "c" and
  // "d", adds "fresh" from Set-Cookie and drops "a".
  ASSERT_TRUE(outcome.jarSent && outcome.jarBack);
  EXPECT_EQ(outcome.jarSent->size(), 2u);  // "a" was overridden
  auto named = [&](const std::string& name) {
    return std::count_if(outcome.jarBack->begin(), outcome.jarBack->end(),
                         [&](const Cookie& c) { return c.name == name; });
  };
  EXPECT_EQ(named("fresh"), 1);
  EXPECT_EQ(named("c"), 1);
  EXPECT_EQ(named("d"), 1);
  EXPECT_EQ(named("a"), 0);
}

TEST_F(TransferTest, JarOffSendsTheCookieHeaderUnchangedAndReturnsNoJar) {
  HttpRequest r = requestTo(server.url("/cookies"));
  r.headers = {{"Cookie", "a=user; b=2;"}};
  r.options.cookies = false;
  auto outcome = run(r, std::nullopt);
  EXPECT_EQ(response(outcome).status, 200);
  // With the jar off, the header goes out byte for byte, trailing semicolon included, and both jar
  // fields stay empty.
  EXPECT_EQ(lastSeen().all("Cookie"), std::vector<std::string>{"a=user; b=2;"});
  EXPECT_FALSE(outcome.jarSent.has_value());
  EXPECT_FALSE(outcome.jarBack.has_value());
}

TEST_F(TransferTest, RedirectsAreCountedAndOnlyTheLastHeadersKept) {
  auto outcome = run(requestTo(server.url("/r3")));
  const HttpResponse& r = response(outcome);
  EXPECT_EQ(r.status, 200);
  // All three hops are counted. url names the final location, and only the final response's
  // headers are kept.
  EXPECT_EQ(r.redirects, 3);
  EXPECT_EQ(r.url, server.url("/final"));
  EXPECT_EQ(headerOf(r, "X-Final"), "yes");
  EXPECT_EQ(headerOf(r, "X-Hop"), "<absent>");
  EXPECT_EQ(r.bodyKind, "json");

  HttpRequest stay = requestTo(server.url("/r3"));
  stay.options.followRedirects = false;
  auto firstOutcome = run(stay);
  const HttpResponse& first = response(firstOutcome);
  // With following off, the first 302 is returned as is, with no hops counted and its own X-Hop.
  EXPECT_EQ(first.status, 302);
  EXPECT_EQ(first.redirects, 0);
  EXPECT_EQ(headerOf(first, "X-Hop"), "3");

  HttpRequest limited = requestTo(server.url("/r3"));
  // A limit of 2 is below the chain's 3 hops, so the transfer fails with kind "redirects".
  limited.options.maxRedirects = 2;
  auto tooMany = run(limited);
  EXPECT_EQ(failure(tooMany).kind, "redirects");
}

TEST_F(TransferTest, GzipBodiesAreDecoded) {
  auto outcome = run(requestTo(server.url("/gzip")));
  const HttpResponse& r = response(outcome);
  EXPECT_EQ(*r.body, "hello gzip world");
  // The charset is reported in lower case even though the server sent "UTF-8", and Accept-Encoding
  // must advertise gzip.
  EXPECT_EQ(r.charset, std::optional<std::string>("utf-8"));
  EXPECT_EQ(r.bodyKind, "text");
  auto sent = lastSeen().header("Accept-Encoding");
  EXPECT_NE(sent.find("gzip"), std::string::npos) << sent;
}

TEST_F(TransferTest, NoContentIsEmpty) {
  auto outcome = run(requestTo(server.url("/nocontent")));
  const HttpResponse& r = response(outcome);
  EXPECT_EQ(r.status, 204);
  // The reason phrase, the version "1.1" and the bodyKind "empty" all come from a 204 with no
  // body.
  EXPECT_EQ(r.statusText, "No Content");
  EXPECT_EQ(r.httpVersion, "1.1");
  EXPECT_EQ(r.bodyKind, "empty");
}

TEST_F(TransferTest, ResponseFactsOfAPlainExchange) {
  auto outcome = run(requestTo(server.url("/final")));
  const HttpResponse& r = response(outcome);
  EXPECT_EQ(r.execId, "exec-1");
  EXPECT_EQ(r.statusText, "OK");
  // remoteAddress is the IPv4 address and port with no brackets; TransferIpv6 covers the bracketed
  // form.
  EXPECT_EQ(r.remoteAddress, "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_GT(r.headersSize, 0);
  EXPECT_GE(r.timings.total, r.timings.dns);
  EXPECT_GT(r.timings.total, 0);
  EXPECT_FALSE(r.logTruncated);
  auto has = [&](LogLine::Kind kind, const std::string& text) {
    return std::any_of(r.log.begin(), r.log.end(), [&](const LogLine& l) {
      return l.kind == kind && l.text.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(has(LogLine::Kind::Out, "GET /final HTTP/1.1"));
  EXPECT_TRUE(has(LogLine::Kind::In, "HTTP/1.1 200 OK"));
  EXPECT_TRUE(has(LogLine::Kind::Info, "Connected to"));
  // Every log line is non-empty and has CR stripped, and the JSON body never appears in the log.
  for (const LogLine& line : r.log) {
    EXPECT_FALSE(line.text.empty());
    EXPECT_EQ(line.text.find('\r'), std::string::npos);
    EXPECT_NE(line.text, "{\"done\":true}");  // bodies are not logged
  }
}

TEST_F(TransferTest, BodyLimitAcceptsExactlyTheLimit) {
  // A body of exactly the limit is accepted. Bytes of 'x' count as "text" even with an
  // octet-stream content type.
  TransferLimits limits{1000};
  auto atLimit = run(requestTo(server.url("/bytes?n=1000")), std::nullopt, limits);
  EXPECT_EQ(response(atLimit).body->size(), 1000u);
  EXPECT_EQ(response(atLimit).bodyKind, "text");

  // One byte over fails as "too_large", and the error still carries timings and the log gathered
  // so far.
  auto over = run(requestTo(server.url("/bytes?n=1001")), std::nullopt, limits);
  const HttpError& e = failure(over);
  EXPECT_EQ(e.kind, "too_large");
  EXPECT_EQ(e.message, "The response is larger than 512 MB");
  EXPECT_TRUE(e.timings.has_value());
  EXPECT_FALSE(e.log.empty());
}

TEST_F(TransferTest, LogIsCappedAndFlagged) {
  auto smallOutcome = run(requestTo(server.url("/many-headers?n=5")));
  const HttpResponse& small = response(smallOutcome);
  EXPECT_FALSE(small.logTruncated);

  // 200 headers of 1000 bytes each go past the cap, so the log is flagged truncated and its total
  // stays within the asserted bound.
  auto outcome = run(requestTo(server.url("/many-headers?n=200")));
  const HttpResponse& big = response(outcome);
  EXPECT_TRUE(big.logTruncated);
  std::size_t logged = 0;
  for (const LogLine& line : big.log) logged += line.text.size();
  EXPECT_LT(logged, 131073u + 2000u);
  // The headers themselves are all there even though the log stopped.
  EXPECT_EQ(headerOf(big, "X-Filler-199"), std::string(1000, 'f'));
}

TEST_F(TransferTest, TimeoutLimitsTheWholeTransfer) {
  HttpRequest r = requestTo(server.url("/hang"));
  // /hang never answers before release, so the 200 ms limit must end the transfer. The check
  // allows total to come in somewhat under 200.
  r.options.timeoutMs = 200;
  auto outcome = run(r);
  const HttpError& e = failure(outcome);
  EXPECT_EQ(e.kind, "timeout");
  EXPECT_FALSE(e.message.empty());
  ASSERT_TRUE(e.timings.has_value());
  EXPECT_GE(e.timings->total, 150.0);
}

TEST_F(TransferTest, CancellingASlowDownloadStopsIt) {
  std::atomic<bool> cancel{false};
  auto pending = std::async(std::launch::async, [&] {
    return performTransfer(requestTo(server.url("/slow-body")), std::nullopt, cancel);
  });
  ASSERT_TRUE(streaming.wait());
  // Set from the test thread while the download waits on release; the transfer must notice the
  // flag itself.
  cancel = true;
  TransferOutcome outcome = pending.get();
  const HttpError& e = failure(outcome);
  EXPECT_EQ(e.kind, "cancelled");
  EXPECT_EQ(e.message, "Request cancelled");
  ASSERT_TRUE(e.timings.has_value());
  EXPECT_GT(e.timings->total, 0);
  EXPECT_FALSE(e.log.empty());
  // release is still closed, so the transfer did not end because the server finished.
  EXPECT_FALSE(release.isOpen());  // it stopped on the flag, not because the server finished
}

TEST(TransferErrors, ClosedPortFailsToConnect) {
  test::ClosedPort closed;
  auto outcome = run(requestTo("http://127.0.0.1:" + std::to_string(closed.port()) + "/"));
  const HttpError& e = failure(outcome);
  EXPECT_EQ(e.kind, "connect");
  EXPECT_FALSE(e.message.empty());
  EXPECT_TRUE(e.timings.has_value());
  EXPECT_FALSE(e.log.empty());
}

TEST(TransferErrors, BadUrls) {
  // Length 19 takes in the embedded NUL and the trailing 'x'. The URL is refused as "url" before
  // any timing starts.
  std::string withNul("http://127.0.0.1/\0x", 19);
  auto nulOutcome = run(requestTo(withNul));
  const HttpError& nul = failure(nulOutcome);
  EXPECT_EQ(nul.kind, "url");
  EXPECT_EQ(nul.message.rfind("Bad URL: ", 0), 0u) << nul.message;
  EXPECT_FALSE(nul.timings.has_value());

  // An unknown scheme and an unclosed IPv6 bracket are also reported as "url" errors.
  for (const char* url : {"gopherx://127.0.0.1/", "http://[::1"}) {
    auto outcome = run(requestTo(url));
    const HttpError& e = failure(outcome);
    EXPECT_EQ(e.kind, "url") << url << ": " << e.message;
    EXPECT_FALSE(e.message.empty());
  }
}

TEST(TransferIpv6, RemoteAddressIsBracketed) {
  LoopbackServer server("::1");
  server.http().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("v6", "text/plain");
  });
  // Hosts without IPv6 loopback cannot bind, so the test is skipped there rather than failed.
  try {
    server.start();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no IPv6 loopback here: " << e.what();
  }
  auto outcome = run(requestTo(server.url("/")));
  const HttpResponse& r = response(outcome);
  EXPECT_EQ(*r.body, "v6");
  EXPECT_EQ(r.remoteAddress, "[::1]:" + std::to_string(server.port()));
}

TEST(TransferTls, SelfSignedServerFailsUnlessVerificationIsOff) {
  test::TempDir dir;
  test::TlsFiles tls(dir.path());
  LoopbackServer server("127.0.0.1", tls.certFile, tls.keyFile);
  server.http().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secret", "text/plain");
  });
  server.start();

  // Default verification rejects the self-signed certificate as "tls", with timings from the
  // attempt.
  auto outcome = run(requestTo(server.url("/")));
  const HttpError& e = failure(outcome);
  EXPECT_EQ(e.kind, "tls") << e.message;
  EXPECT_TRUE(e.timings.has_value());

  HttpRequest lax = requestTo(server.url("/"));
  // With verification off the same server answers, and a non-zero TLS phase shows a handshake
  // happened.
  lax.options.verifyTls = false;
  auto passed = run(lax);
  const HttpResponse& r = response(passed);
  EXPECT_EQ(*r.body, "secret");
  EXPECT_GT(r.timings.tls, 0);
}

TEST(TransferHttp2, ResponseWithoutReasonPhraseGetsTheStandardText) {
  test::TempDir dir;
  test::TlsFiles tls(dir.path());
  std::filesystem::create_directory(dir.file("docs"));
  std::ofstream(dir.file("docs/hello.json")) << "{\"h2\":true}";
  test::NghttpdServer server(dir.file("docs"), tls.keyFile, tls.certFile);

  HttpRequest r = requestTo(server.url("/hello.json"));
  r.options.verifyTls = false;
  // HTTP/2 responses carry no reason phrase, so statusText must be filled with the standard text
  // for 200.
  r.options.httpVersion = "2";
  auto outcome = run(r);
  const HttpResponse& resp = response(outcome);
  EXPECT_EQ(resp.status, 200);
  EXPECT_EQ(resp.httpVersion, "2");
  EXPECT_EQ(resp.statusText, "OK");
  EXPECT_EQ(*resp.body, "{\"h2\":true}");
}

// The real limit: half a gigabyte through loopback twice, so only on request.
TEST(TransferSlow, RealBodyLimitAtTheBoundary) {
  // Skipped unless QD_SLOW_TESTS is set, because it moves half a gigabyte twice.
  if (std::getenv("QD_SLOW_TESTS") == nullptr) GTEST_SKIP() << "set QD_SLOW_TESTS=1 to run";
  LoopbackServer server;
  server.http().Get("/big", [](const httplib::Request& req, httplib::Response& res) {
    std::size_t total = std::stoul(req.get_param_value("n"));
    res.set_content_provider(total, "application/octet-stream",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               // Each call writes up to 1 MiB of 'b' and ignores offset; the
                               // declared total tells the server where to stop.
                               static const std::string chunk(1 << 20, 'b');
                               (void)offset;
                               sink.write(chunk.data(), std::min(length, chunk.size()));
                               return true;
                             });
  });
  server.start();
  {
    // 536870912 must match kMaxBodyBytes exactly. The inner scope frees this body before the
    // second transfer runs.
    auto exact = run(requestTo(server.url("/big?n=536870912")));
    EXPECT_EQ(response(exact).body->size(), kMaxBodyBytes);
  }
  // One byte past the real limit fails as "too_large".
  auto over = run(requestTo(server.url("/big?n=536870913")));
  EXPECT_EQ(failure(over).kind, "too_large");
}

}  // namespace
}  // namespace qd
