#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace qd::test {

// A cpp-httplib server on a loopback address and a free port, for tests that need a real peer.
// Register handlers through http(), then start(); the destructor stops it and joins its thread.
class LoopbackServer {
 public:
  // Plain HTTP on host ("127.0.0.1" or "::1").
  explicit LoopbackServer(std::string host = "127.0.0.1");
  // HTTPS with the given certificate and key files (PEM).
  LoopbackServer(std::string host, const std::string& certFile, const std::string& keyFile);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& http() { return *server_; }
  // Binds, runs the accept loop on its own thread and returns once it accepts connections.
  void start();
  void stop();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path (brackets around an IPv6 host, https for a TLS server).
  std::string url(const std::string& path = "/") const;

 private:
  std::string host_;
  std::string scheme_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace qd::test
