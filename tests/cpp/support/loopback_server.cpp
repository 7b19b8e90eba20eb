/*
 * Wraps an httplib server, plain or SSL depending on the constructor, that listens on a loopback
 * host. start() binds a free port, runs the accept loop on its own thread and spins until the
 * server reports it is running. stop() stops the server and joins the thread, but only if start()
 * made one. The destructor calls stop(), so an explicit stop() before it does no harm.
 */
#include "support/loopback_server.h"

#include <chrono>
#include <stdexcept>

namespace qd::test {

LoopbackServer::LoopbackServer(std::string host)
    : host_(std::move(host)), scheme_("http"), server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(std::string host, const std::string& certFile,
                               const std::string& keyFile)
    : host_(std::move(host)),
      scheme_("https"),
      server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
  // The SSL server reports a certificate or key it could not load through is_valid rather than by
  // throwing.
  if (!server_->is_valid()) throw std::runtime_error("TLS server could not load its certificate");
}

LoopbackServer::~LoopbackServer() {
  stop();
}

void LoopbackServer::start() {
  port_ = server_->bind_to_any_port(host_.c_str());
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port on " + host_);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // listen_after_bind flips is_running once its accept loop is live.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::stop() {
  // Skips the work before start() or after an earlier stop(), when there is no thread to join.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::url(const std::string& path) const {
  std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
}

}  // namespace qd::test
