/*
 * Runs a one-thread HTTP/1.1 responder on a kernel-chosen loopback port. The constructor binds,
 * listens and starts serve(). serve() takes connections one at a time: it reads up to the blank
 * line, stores that head under mutex_, writes the canned response and closes. heads() copies the
 * stored list under the same mutex, so tests can read it while the thread runs. The destructor
 * makes accept fail so the thread ends before the socket is closed.
 */
#include "support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace qd::test {

RawHttpServer::RawHttpServer(std::string response) : response_(std::move(response)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // addr has sin_port 0, so bind picks a free port and getsockname reads it back into the same
  // struct; len must start at the full size.
  socklen_t len = sizeof addr;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 1024) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (listener_ >= 0) close(listener_);
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(addr.sin_port);
  // The thread starts only after every setup step succeeded; on a throw above no thread exists to
  // join.
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  // Unblocks accept(); the loop then sees the failure and ends.
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::heads() {
  std::lock_guard lock(mutex_);
  return heads_;
}

void RawHttpServer::serve() {
  for (;;) {
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::string received;
    char buffer[4096];
    // A peer that closes or errors before the blank line leaves a partial head; find then gives
    // npos and substr keeps all of it. Any body bytes read past the blank line are dropped, and
    // the stored head excludes the terminator.
    while (received.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      heads_.push_back(received.substr(0, received.find("\r\n\r\n")));
    }
    std::size_t sent = 0;
    while (sent < response_.size()) {
      // MSG_NOSIGNAL makes a write to a peer that already closed fail here instead of raising
      // SIGPIPE in the test process.
      ssize_t n = send(fd, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close(fd);
  }
}

}  // namespace qd::test
