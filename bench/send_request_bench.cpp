// send_request through the Router (cookie jar and history on) against a bare libcurl loop with a
// fresh easy handle per request, both to the same loopback server; and many sends at once.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "http/cookie_jar.h"
#include "http/history_store.h"
#include "http/transfer.h"
#include "support/raw_http_server.h"
#include "support/test_app.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBody =
    "{\"id\":42,\"name\":\"probe\",\"items\":[1,2,3],\"nested\":{\"ok\":true}}";

// A light single-threaded peer with a deep accept queue, so the server is never the story: every
// request gets the same small JSON answer and a cookie.
std::string cannedResponse() {
  std::string body = kBody;
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nSet-Cookie: session=abc; Path=/\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

qd::Json sendArgs(const std::string& url, const std::string& execId) {
  qd::Json request = {{"method", "GET"},
                      {"url", url},
                      {"headers", qd::Json::array({{{"key", "Accept"}, {"value", "*/*"}}})},
                      {"body", {{"kind", "none"}}},
                      {"options", {{"cookies", true}, {"timeoutMs", 60000}}},
                      {"execId", execId}};
  qd::Json history = {{"itemId", nullptr}, {"name", "bench"}, {"request", {{"url", url}}}};
  return {{"request", request}, {"history", history}};
}

std::size_t discard(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(static_cast<std::size_t>(size * count), '\0');
  return size * count;
}

void SequentialSendsVsBareCurl(benchmark::State& state) {
  const int n = 2000;
  qd::test::RawHttpServer server(cannedResponse());
  qd::test::TestApp app;
  const std::string url = server.url("/item");

  double routerSeconds = 0, bareSeconds = 0, engineSeconds = 0, engineJarSeconds = 0,
         databaseSeconds = 0;
  int failures = 0;
  std::string firstFailure;
  for (auto _ : state) {
    // Warm both paths (libcurl's global set-up, the database file).
    app.router->call("send_request", sendArgs(url, "warm"));
    auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
      qd::Reply reply = app.router->call("send_request", sendArgs(url, "e" + std::to_string(i)));
      if (!reply.ok() && failures++ == 0) firstFailure = reply.body();
    }
    routerSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    for (int i = 0; i < n; ++i) {
      CURL* h = curl_easy_init();
      std::string body;
      curl_easy_setopt(h, CURLOPT_URL, url.c_str());
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // as the engine: no signal calls per transfer
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
      CURLcode code = curl_easy_perform(h);
      if (code != CURLE_OK && failures++ == 0) firstFailure = curl_easy_strerror(code);
      curl_easy_cleanup(h);
    }
    bareSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The transfer engine alone (no router, database or JSON), to show where the time goes.
    qd::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.execId = "engine";
    std::atomic<bool> cancel{false};
    start = Clock::now();
    for (int i = 0; i < n; ++i) {
      auto outcome = qd::performTransfer(request, std::vector<qd::Cookie>{}, cancel);
      if (!std::holds_alternative<qd::HttpResponse>(outcome.result) && failures++ == 0) {
        firstFailure = std::get<qd::HttpError>(outcome.result).message;
      }
    }
    engineSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The same with the jar the Router sends: the server's cookie, handed back every time.
    std::vector<qd::Cookie> jar =
        app.state->db.with([](qd::Connection& db) { return qd::loadJar(db); });
    start = Clock::now();
    for (int i = 0; i < n; ++i) {
      auto outcome = qd::performTransfer(request, jar, cancel);
      if (!std::holds_alternative<qd::HttpResponse>(outcome.result) && failures++ == 0) {
        firstFailure = std::get<qd::HttpError>(outcome.result).message;
      }
    }
    engineJarSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The database work of a send alone: cookie load, cookie merge, history row.
    std::string responseText(2500, 'r');
    start = Clock::now();
    for (int i = 0; i < n; ++i) {
      auto jar = app.state->db.with([](qd::Connection& db) { return qd::loadJar(db); });
      app.state->db.with([&](qd::Connection& db) { return qd::mergeJar(db, jar, jar); });
      qd::HistoryRow row;
      row.method = "GET";
      row.url = url;
      row.status = 200;
      row.request = "{}";
      row.response = responseText;
      row.body = std::string_view(kBody);
      app.state->db.with([&](qd::Connection& db) { return qd::insertHistory(db, row); });
    }
    databaseSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(routerSeconds);
  }
  if (failures > 0) state.SkipWithError(("some requests failed, first: " + firstFailure).c_str());
  state.counters["router_ms"] = routerSeconds * 1e3;
  state.counters["bare_curl_ms"] = bareSeconds * 1e3;
  state.counters["engine_only_ms"] = engineSeconds * 1e3;
  state.counters["engine_with_jar_ms"] = engineJarSeconds * 1e3;
  state.counters["database_only_ms"] = databaseSeconds * 1e3;
  state.counters["router_per_send_us"] = routerSeconds / n * 1e6;
  state.counters["ratio_vs_bare"] = routerSeconds / bareSeconds;  // target <= 1.3
}
BENCHMARK(SequentialSendsVsBareCurl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void ConcurrentSends200(benchmark::State& state) {
  const int n = 200;
  qd::test::RawHttpServer server(cannedResponse());
  qd::test::TestApp app;
  const std::string url = server.url("/item");

  std::atomic<int> failures{0};
  double seconds = 0;
  for (auto _ : state) {
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
      // Through the Router's own dispatch: each send gets a blocking-pool thread.
      app.router->dispatch("send_request", qd::dumpJson(sendArgs(url, "c" + std::to_string(i))),
                           [&](qd::Reply reply) {
                             if (!reply.ok()) ++failures;
                             std::lock_guard lock(mutex);
                             if (++done == n) finished.notify_one();
                           });
    }
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done == n; });
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  state.counters["sends"] = n;
  state.counters["failed"] = failures.load();
  state.counters["total_ms"] = seconds * 1e3;
  if (failures > 0) state.SkipWithError("some concurrent sends failed");
}
BENCHMARK(ConcurrentSends200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
