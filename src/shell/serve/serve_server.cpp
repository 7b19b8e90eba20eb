/*
 * Serves the app's page, its bridge script, command calls and a live event stream over one
 * HttpLoop on loopback. RequestGuard judges every request from its head alone, then handle()
 * routes it by method and path. Command calls go to the Router, whose callback answers through its
 * own copy of HttpReply, sometimes as a body made in pieces. Events from the EventHub reach open
 * streams through an EventStream that the subscription holds weakly. bind() must come before
 * listen(), since it fixes the port the guard accepts in Host.
 */
#include "shell/serve/serve_server.h"

#include "commands/command_body_limit.h"
#include "commands/router.h"
#include "lib/app_error.h"
#include "lib/assets.h"
#include "lib/event_hub.h"
#include "shell/serve/bridge_script.h"
#include "shell/serve/event_stream.h"
#include "shell/serve/request_guard.h"

namespace qd {

namespace {

RequestFacts factsOf(const ServeRequest& req) {
  RequestFacts facts;
  facts.method = req.method;
  facts.path = req.path;
  facts.host = req.header("host");
  facts.origin = req.header("origin");
  facts.tokenHeader = req.header("x-quenderby-token");
  facts.cookie = req.header("cookie");
  facts.queryToken = req.queryValue("token");
  return facts;
}

// The bridge must exist before the page's own module script runs.
std::string withBridge(const Asset& index) {
  std::string html(reinterpret_cast<const char*>(index.data), index.size);
  std::size_t head = html.find("<head");
  std::size_t insertAt = head == std::string::npos ? 0 : html.find('>', head);
  // Inserts right after the '>' that closes the opening head tag, so "<html><head>x" becomes
  // "<html><head><script…>x". With no head tag, the script goes at the very start.
  insertAt = insertAt == std::string::npos ? 0 : insertAt + (head == std::string::npos ? 0 : 1);
  html.insert(insertAt, "<script src=\"/bridge.js\"></script>");
  return html;
}

void securityHeaders(ServeResponse& res) {
  res.headers.emplace_back("Content-Security-Policy", contentSecurityPolicy());
  res.headers.emplace_back("X-Content-Type-Options", "nosniff");
  res.headers.emplace_back("Referrer-Policy", "no-referrer");
  res.headers.emplace_back("Cache-Control", "no-store");
}

// "/ipc/<command>" with a name of letters, digits and underscores; empty otherwise.
std::string ipcCommand(const std::string& path) {
  constexpr std::string_view kPrefix = "/ipc/";
  // "/ipc/list_items" gives "list_items"; "/ipc/" and "/ipc/a/b" give empty, which handle() treats
  // as no command.
  if (path.size() <= kPrefix.size() || path.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  std::string name = path.substr(kPrefix.size());
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return {};
  }
  return name;
}

// Bytes still to be made go out piece by piece while the rest is made, here on the pool thread
// that answered; an answer that cannot be finished is cut short, so it never passes for whole.
void sendPieces(const PiecedBytes& pieces, ServeResponse head, const HttpReply& reply) {
  reply.begin(std::move(head), pieces.size);
  std::size_t sent = 0;
  bool made = false;
  try {
    made = pieces.make([&](SharedBytes piece) {
      sent += piece.size();
      reply.piece(std::move(piece));
    });
  } catch (const std::exception&) {
    made = false;
  }
  // Aborting drops the connection. A maker that returns false, throws, or yields a size other than
  // the one announced to begin() therefore leaves the client with a cut answer.
  if (!made || sent != pieces.size) reply.abort();
}

}  // namespace

struct ServeServer::Impl {
  // guard is built from this->token, so token must stay declared before guard; bind() rebuilds the
  // guard with the bound port.
  Impl(Router& router, EventHub& events, std::string token, HttpLoopLimits limits)
      : router(router),
        events(events),
        token(std::move(token)),
        guard(this->token, 0),
        loop(
            limits, [this](const ServeRequest& req) { return checkHead(req); },
            [this](ServeRequest& req, HttpReply reply) { handle(req, std::move(reply)); }) {}

  Router& router;
  EventHub& events;
  std::string token;
  RequestGuard guard;
  // Shared with the event listener, which the update thread may still be calling after the server
  // is gone: it holds the stream weakly.
  std::shared_ptr<EventStream> stream = std::make_shared<EventStream>();
  HttpLoop loop;
  int port = 0;
  int subscription = 0;

  std::optional<ServeResponse> checkHead(const ServeRequest& req);
  void handle(ServeRequest& req, HttpReply reply);
  ServeResponse asset(const ServeRequest& req);
  void ipc(const std::string& command, ServeRequest& req, HttpReply reply);
  void eventStream(HttpReply reply);
};

// Judged before any body is read: a refused request touches nothing and costs no memory.
std::optional<ServeResponse> ServeServer::Impl::checkHead(const ServeRequest& req) {
  if (!guard.allows(factsOf(req))) return ServeResponse::text(403, "Forbidden");
  return std::nullopt;
}

void ServeServer::Impl::handle(ServeRequest& req, HttpReply reply) {
  if (guard.isTokenLanding(factsOf(req))) {
    ServeResponse res;
    res.status = 303;
    res.headers = {{"Set-Cookie", guard.sessionCookie()},
                   {"Location", "/"},
                   {"Cache-Control", "no-store"},
                   {"Referrer-Policy", "no-referrer"}};
    reply.respond(std::move(res));
    return;
  }
  // HEAD is served like GET. A POST whose path is not a valid /ipc/ name falls through to the 404
  // below, as does any other method.
  const bool get = req.method == "GET" || req.method == "HEAD";
  if (req.method == "POST") {
    if (std::string command = ipcCommand(req.path); !command.empty()) {
      ipc(command, req, std::move(reply));
      return;
    }
  } else if (get && req.path == "/events") {
    eventStream(std::move(reply));
    return;
  } else if (get && req.path == "/bridge.js") {
    ServeResponse res;
    securityHeaders(res);
    res.headers.emplace_back("Content-Type", "text/javascript; charset=utf-8");
    res.staticBody = kServeBridgeScript;
    reply.respond(std::move(res));
    return;
  } else if (get) {
    reply.respond(asset(req));
    return;
  }
  reply.respond(ServeResponse::text(404, "Not found"));
}

ServeResponse ServeServer::Impl::asset(const ServeRequest& req) {
  const Asset* found = findAsset(req.path);
  ServeResponse res;
  if (found == nullptr) {
    res = ServeResponse::text(404, "Not found");
    securityHeaders(res);
    return res;
  }
  securityHeaders(res);
  res.headers.emplace_back("Content-Type", found->mime);
  // Only the index page is copied, so it can carry the bridge script; other assets are sent from
  // their embedded bytes.
  if (std::string_view(found->path) == "/index.html") {
    res.body = withBridge(*found);
  } else {
    res.staticBody = std::string_view(reinterpret_cast<const char*>(found->data), found->size);
  }
  return res;
}

void ServeServer::Impl::ipc(const std::string& command, ServeRequest& req, HttpReply reply) {
  // The body is moved into the dispatch. The callback keeps its own copy of reply, because it may
  // run on another thread after handle() has returned.
  router.dispatch(command, std::move(req.body), [reply](Reply answer) {
    ServeResponse res;
    res.status = answer.ok() ? 200 : 400;
    res.headers = {{"Cache-Control", "no-store"}, {"Content-Type", answer.contentType()}};
    if (answer.pieces) {
      sendPieces(*answer.pieces, std::move(res), reply);
      return;
    }
    res.sharedBody = answer.wire();
    reply.respond(std::move(res));
  });
}

void ServeServer::Impl::eventStream(HttpReply reply) {
  ServeResponse head;
  head.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-store"}};
  // The id is shared so that onClosed, created before connect() hands the id out, disconnects the
  // right entry. handle() and onClosed both run on the loop's thread, so the close cannot come
  // before *id is set.
  auto id = std::make_shared<int>(0);
  reply.stream(std::move(head), [stream = stream, id] { stream->disconnect(*id); });
  // An initial comment makes the browser report the stream open at once.
  reply.send(": connected\n\n");
  *id = stream->connect(reply);
}

HttpLoopLimits ServeServer::defaultLimits() {
  HttpLoopLimits limits;
  limits.maxBody = kMaxCommandBodyBytes;
  // The body limit follows the command limit; the other limits keep the HttpLoopLimits defaults.
  limits.requestDeadline = std::chrono::seconds(30);
  return limits;
}

ServeServer::ServeServer(Router& router, EventHub& events, std::string token, HttpLoopLimits limits)
    : impl_(std::make_unique<Impl>(router, events, std::move(token), limits)) {
  std::weak_ptr<EventStream> weakStream = impl_->stream;
  impl_->subscription =
      events.subscribe([weakStream](const std::string& name, const Json& payload) {
        // When nothing holds the stream any more, the lock fails and the event is dropped.
        auto stream = weakStream.lock();
        if (!stream) return;
        Json message = Json::object();
        message["event"] = name;
        message["payload"] = payload;
        // Each event goes out as one server-sent event: a data line holding an object with event
        // and payload members, ended by a blank line.
        stream->publish("data: " + dumpJson(message) + "\n\n");
      });
}

ServeServer::~ServeServer() {
  // Unsubscribing first keeps new events from reaching a stream that stop() is about to close.
  impl_->events.unsubscribe(impl_->subscription);
  stop();
}

int ServeServer::bind(int port) {
  int bound = impl_->loop.bind(port);
  if (bound <= 0) throw AppError::message("cannot listen on 127.0.0.1:" + std::to_string(port));
  impl_->port = bound;
  impl_->guard = RequestGuard(impl_->token, bound);
  return bound;
}

bool ServeServer::listen() {
  return impl_->loop.run();
}

void ServeServer::stop() {
  impl_->stream->closeAll();
  impl_->loop.stop();
}

std::string ServeServer::url() const {
  // The token travels in the query, so the first load is a token landing that turns it into a
  // cookie.
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

}  // namespace qd
