#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>

#include "commands/router.h"
#include "lib/json.h"

namespace qd {

inline constexpr const char* kAppScheme = "qd";
inline constexpr const char* kAppOrigin = "qd://localhost";

// True for addresses inside the page's own origin.
bool isAppUri(const char* uri);

// Requests the shell answers itself (dialogs, window theme) rather than the Router. They share the
// command channel so the page reaches everything the same way; their names start with "__", which
// no command has. answer is called once, on the main thread.
using PlatformCall = std::function<void(const Json& args, std::function<void(Reply)> answer)>;

// Serves qd://localhost/: the embedded page under its content-security policy, and the command
// channel at /ipc/<command> (POST, JSON arguments).
class SchemeHandler {
 public:
  SchemeHandler(Router& router, std::map<std::string, PlatformCall> platform);
  SchemeHandler(const SchemeHandler&) = delete;
  SchemeHandler& operator=(const SchemeHandler&) = delete;

  // Registers the scheme on context as a secure, CORS-enabled origin, which fetch() needs.
  // The handler must outlive the context.
  void registerOn(WebKitWebContext* context);

 private:
  static void onRequest(WebKitURISchemeRequest* request, gpointer self);
  void serveAsset(WebKitURISchemeRequest* request, const std::string& path);
  void serveIpc(WebKitURISchemeRequest* request, const std::string& command);

  Router& router_;
  std::map<std::string, PlatformCall> platform_;
};

}  // namespace qd
