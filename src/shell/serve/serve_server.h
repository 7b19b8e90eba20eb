#pragma once

#include <memory>
#include <string>

#include "shell/serve/http_loop.h"

namespace qd {

class Router;
class EventHub;

// The page and the command channel served to a browser on 127.0.0.1 only.
class ServeServer {
 public:
  // The serve face's own limits: command bodies up to the channel's limit, each request whole
  // within 30 s of its first byte.
  static HttpLoopLimits defaultLimits();

  // port 0 picks a free port. token is the session secret every request must carry.
  ServeServer(Router& router, EventHub& events, std::string token,
              HttpLoopLimits limits = defaultLimits());
  ~ServeServer();
  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;

  // Binds 127.0.0.1:port; returns the bound port. Throws AppError when binding fails.
  int bind(int port);
  // Serves until stop(); call after bind(). False when serving could not start or broke off.
  bool listen();
  void stop();
  std::string url() const;  // http://127.0.0.1:PORT/?token=TOKEN

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd
