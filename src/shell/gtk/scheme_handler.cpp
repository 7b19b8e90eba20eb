#include "shell/gtk/scheme_handler.h"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "commands/command_body_limit.h"
#include "lib/assets.h"
#include "lib/lenient_json.h"
#include "shell/gtk/bounded_read.h"
#include "shell/gtk/main_thread.h"

namespace qd {

namespace {

constexpr const char* kIpcPrefix = "/ipc/";

// What an answer's bytes are: the embedded page's own (they live as long as the program), or
// bytes shared with whoever made them.
struct Body {
  std::string_view embedded;
  SharedBytes shared;

  std::size_t size() const { return embedded.empty() ? shared.size() : embedded.size(); }
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  Body body;
  bool withPolicy = false;
};

Body textBody(std::string text) {
  return Body{{}, SharedBytes(std::move(text))};
}

// The stream WebKit reads the answer from, over the bytes where they are: a shared body stays
// alive through the stream's own reference, which WebKit drops (on whichever thread) once it has
// read them.
GInputStream* streamOver(const Body& body) {
  GBytes* bytes = nullptr;
  if (!body.embedded.empty()) {
    bytes = g_bytes_new_static(body.embedded.data(), body.embedded.size());
  } else {
    auto* keep = new SharedBytes(body.shared);
    bytes = g_bytes_new_with_free_func(
        keep->view().data(), keep->view().size(),
        [](gpointer data) { delete static_cast<SharedBytes*>(data); }, keep);
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

void finish(WebKitURISchemeRequest* request, const Response& response) {
  GInputStream* stream = streamOver(response.body);
  WebKitURISchemeResponse* out =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(out, response.status, nullptr);
  std::string mime = response.contentType.substr(0, response.contentType.find(';'));
  webkit_uri_scheme_response_set_content_type(out, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response.contentType.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (response.withPolicy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                contentSecurityPolicy().c_str());
  }
  webkit_uri_scheme_response_set_http_headers(out, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, out);
  g_object_unref(out);
}

Response errorResponse(int status, const std::string& message) {
  return Response{status, "application/json", textBody(dumpJson(Json(message))), false};
}

Response fromReply(const Reply& reply) {
  return Response{reply.ok() ? 200 : 400, reply.contentType(), Body{{}, reply.wire()}, false};
}

// Nothing when the body is longer than the command channel takes.
std::optional<std::string> readBody(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return std::string();
  auto body = readAtMost(stream, kMaxCommandBodyBytes);
  g_object_unref(stream);
  return body;
}

bool validCommandName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Only the page itself may call: the request must come from inside the one web view while that
// view shows the app. WebKit sends no Origin on same-origin requests, so an Origin, when there is
// one, must be the app's (any other origin's fetch carries its own), and so must a Referer.
bool fromThePage(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (origin != nullptr && std::strcmp(origin, kAppOrigin) != 0) return false;
  const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  if (referer != nullptr && !isAppUri(referer)) return false;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  return view != nullptr && isAppUri(webkit_web_view_get_uri(view));
}

// Keeps the request alive until its answer comes back to the main thread.
struct PendingRequest {
  explicit PendingRequest(WebKitURISchemeRequest* r)
      : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  ~PendingRequest() { g_object_unref(request); }
  WebKitURISchemeRequest* request;
};

}  // namespace

bool isAppUri(const char* uri) {
  if (uri == nullptr) return false;
  static const std::string root = std::string(kAppOrigin) + "/";
  return std::strncmp(uri, root.c_str(), root.size()) == 0 || std::strcmp(uri, kAppOrigin) == 0;
}

SchemeHandler::SchemeHandler(Router& router, std::map<std::string, PlatformCall> platform)
    : router_(router), platform_(std::move(platform)) {}

void SchemeHandler::registerOn(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, onRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

void SchemeHandler::onRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<SchemeHandler*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!isAppUri(uri)) {
    finish(request, errorResponse(404, "Not found"));
    return;
  }
  const char* rawPath = webkit_uri_scheme_request_get_path(request);
  std::string path = rawPath != nullptr && rawPath[0] != '\0' ? rawPath : "/";
  if (path.rfind(kIpcPrefix, 0) == 0) {
    self->serveIpc(request, path.substr(std::strlen(kIpcPrefix)));
  } else {
    self->serveAsset(request, path);
  }
}

void SchemeHandler::serveAsset(WebKitURISchemeRequest* request, const std::string& path) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method != nullptr && std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    finish(request, errorResponse(405, "Method not allowed"));
    return;
  }
  const Asset* asset = findAsset(path);
  if (asset == nullptr) {
    finish(request, Response{404, "text/plain; charset=utf-8", textBody("Not found"), false});
    return;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(asset->data), asset->size);
  finish(request, Response{200, asset->mime, Body{bytes, {}}, true});
}

void SchemeHandler::serveIpc(WebKitURISchemeRequest* request, const std::string& command) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method == nullptr || std::strcmp(method, "POST") != 0) {
    finish(request, errorResponse(405, "Method not allowed"));
    return;
  }
  if (!fromThePage(request)) {
    finish(request, errorResponse(403, "Forbidden"));
    return;
  }
  if (!validCommandName(command)) {
    finish(request, errorResponse(404, "Not found"));
    return;
  }
  std::optional<std::string> read = readBody(request);
  if (!read) {
    finish(request, errorResponse(413, "Payload too large"));
    return;
  }
  std::string body = std::move(*read);
  auto pending = std::make_shared<PendingRequest>(request);

  auto platform = platform_.find(command);
  if (platform != platform_.end()) {
    auto args = parseJsonOrNothing(body.empty() ? std::string_view("{}") : std::string_view(body));
    if (!args) {
      finish(request, errorResponse(400, "invalid arguments for `" + command + "`"));
      return;
    }
    platform->second(*args, [pending](Reply reply) { finish(pending->request, fromReply(reply)); });
    return;
  }
  router_.dispatch(command, std::move(body), [pending = std::move(pending)](Reply reply) mutable {
    // Bytes still to be made (a pretty-printed body) are made here, off the main thread.
    reply.makeWhole();
    // Worker and blocking commands answer on a pool thread; WebKit wants the main thread, also
    // for the last release of its request object, so the only reference moves there.
    runOnMainThread([pending = std::move(pending), reply = std::move(reply)] {
      finish(pending->request, fromReply(reply));
    });
  });
}

}  // namespace qd
