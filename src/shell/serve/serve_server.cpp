#include "shell/serve/serve_server.h"

#include <httplib.h>

#include <chrono>
#include <future>

#include "commands/router.h"
#include "lib/app_error.h"
#include "lib/assets.h"
#include "lib/event_hub.h"
#include "shell/serve/bridge_script.h"
#include "shell/serve/event_stream.h"
#include "shell/serve/request_guard.h"

namespace qd {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Enough threads that long sends and open /events streams do not starve quick commands.
constexpr std::size_t kServerThreads = 64;

RequestFacts factsOf(const httplib::Request& req) {
  RequestFacts facts;
  facts.method = req.method;
  facts.path = req.path;
  facts.host = req.get_header_value("Host");
  facts.origin = req.get_header_value("Origin");
  facts.tokenHeader = req.get_header_value("X-Quenderby-Token");
  facts.cookie = req.get_header_value("Cookie");
  facts.queryToken = req.get_param_value("token");
  return facts;
}

// The bridge must exist before the page's own module script runs.
std::string withBridge(const Asset& index) {
  std::string html(reinterpret_cast<const char*>(index.data), index.size);
  std::size_t head = html.find("<head");
  std::size_t insertAt = head == std::string::npos ? 0 : html.find('>', head);
  insertAt = insertAt == std::string::npos ? 0 : insertAt + (head == std::string::npos ? 0 : 1);
  html.insert(insertAt, "<script src=\"/bridge.js\"></script>");
  return html;
}

// The library compresses set_content bodies on the fly, at brotli's slowest setting when the browser
// offers br: seconds for the page's bundle or a large workspace. A fixed-length content provider is
// sent as it is, and on loopback that is the fastest there is.
void sendUncompressed(httplib::Response& res, std::string body, const char* mime) {
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(
      shared->size(), mime, [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(shared->data() + offset, length);
      });
}

void sendStatic(httplib::Response& res, const unsigned char* data, std::size_t size,
                const char* mime) {
  res.set_content_provider(
      size, mime, [data](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(reinterpret_cast<const char*>(data) + offset, length);
      });
}

void securityHeaders(httplib::Response& res) {
  res.set_header("Content-Security-Policy", contentSecurityPolicy());
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cache-Control", "no-store");
}

}  // namespace

struct ServeServer::Impl {
  Impl(Router& router, EventHub& events, std::string token)
      : router(router), events(events), token(std::move(token)), guard(this->token, 0) {}

  Router& router;
  EventHub& events;
  std::string token;
  RequestGuard guard;
  httplib::Server server;
  // Shared with the event listener, which the update thread may still be calling after the server
  // is gone: it holds the stream weakly.
  std::shared_ptr<EventStream> stream = std::make_shared<EventStream>();
  int port = 0;
  int subscription = 0;

  void routes();
  void serveAsset(const httplib::Request& req, httplib::Response& res);
  void serveIpc(const httplib::Request& req, httplib::Response& res);
  void serveEvents(httplib::Response& res);
};

void ServeServer::Impl::routes() {
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    RequestFacts facts = factsOf(req);
    if (!guard.allows(facts)) {
      res.status = 403;
      res.set_content("Forbidden", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (guard.isTokenLanding(facts)) {
      res.status = 303;
      res.set_header("Set-Cookie", guard.sessionCookie());
      res.set_header("Location", "/");
      res.set_header("Cache-Control", "no-store");
      res.set_header("Referrer-Policy", "no-referrer");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.Post(R"(/ipc/([A-Za-z0-9_]+))",
              [this](const httplib::Request& req, httplib::Response& res) { serveIpc(req, res); });
  server.Get("/events", [this](const httplib::Request&, httplib::Response& res) { serveEvents(res); });
  server.Get("/bridge.js", [](const httplib::Request&, httplib::Response& res) {
    securityHeaders(res);
    res.set_content(kServeBridgeScript, "text/javascript; charset=utf-8");
  });
  server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    serveAsset(req, res);
  });
}

void ServeServer::Impl::serveAsset(const httplib::Request& req, httplib::Response& res) {
  const Asset* asset = findAsset(req.path);
  securityHeaders(res);
  if (asset == nullptr) {
    res.status = 404;
    res.set_content("Not found", "text/plain; charset=utf-8");
    return;
  }
  if (std::string_view(asset->path) == "/index.html") {
    sendUncompressed(res, withBridge(*asset), asset->mime);
  } else {
    sendStatic(res, asset->data, asset->size, asset->mime);
  }
}

void ServeServer::Impl::serveIpc(const httplib::Request& req, httplib::Response& res) {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  router.dispatch(req.matches[1].str(), req.body,
                  [&promise](Reply reply) { promise.set_value(std::move(reply)); });
  Reply reply = future.get();
  res.status = reply.ok() ? 200 : 400;
  res.set_header("Cache-Control", "no-store");
  sendUncompressed(res, reply.body(), reply.contentType());
}

void ServeServer::Impl::serveEvents(httplib::Response& res) {
  auto client = stream->connect();
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [client](std::size_t, httplib::DataSink& sink) {
        std::deque<std::string> frames;
        bool closed = false;
        {
          std::unique_lock lock(client->mutex);
          client->ready.wait_for(lock, std::chrono::seconds(15),
                                 [&] { return client->closed || !client->frames.empty(); });
          frames.swap(client->frames);
          closed = client->closed;
        }
        if (closed) {
          sink.done();
          return true;
        }
        if (frames.empty()) frames.push_back(": keep-alive\n\n");
        for (const auto& frame : frames) {
          if (!sink.write(frame.data(), frame.size())) return false;
        }
        return true;
      },
      [this, client](bool) { stream->disconnect(client); });
  // An initial comment makes the browser report the stream open at once.
  std::lock_guard lock(client->mutex);
  client->frames.push_back(": connected\n\n");
}

ServeServer::ServeServer(Router& router, EventHub& events, std::string token)
    : impl_(std::make_unique<Impl>(router, events, std::move(token))) {
  impl_->routes();
  std::weak_ptr<EventStream> weakStream = impl_->stream;
  impl_->subscription =
      events.subscribe([weakStream](const std::string& name, const Json& payload) {
        auto stream = weakStream.lock();
        if (!stream) return;
        Json message = Json::object();
        message["event"] = name;
        message["payload"] = payload;
        stream->publish("data: " + dumpJson(message) + "\n\n");
      });
}

ServeServer::~ServeServer() {
  impl_->events.unsubscribe(impl_->subscription);
  stop();
}

int ServeServer::bind(int port) {
  int bound = port == 0 ? impl_->server.bind_to_any_port(kLoopback)
                        : (impl_->server.bind_to_port(kLoopback, port) ? port : -1);
  if (bound <= 0) throw AppError::message("cannot listen on 127.0.0.1:" + std::to_string(port));
  impl_->port = bound;
  impl_->guard = RequestGuard(impl_->token, bound);
  return bound;
}

bool ServeServer::listen() {
  return impl_->server.listen_after_bind();
}

void ServeServer::stop() {
  impl_->stream->closeAll();
  impl_->server.stop();
}

std::string ServeServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

}  // namespace qd
