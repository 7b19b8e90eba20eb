/*
 * Listens on a loopback socket from bindLoopbackSocket and runs a thread that only accepts. The
 * thread keeps each connection open and unread in connections_ and wakes waiters on accepted_.
 * waitForConnections lets a test block until its client has connected. The destructor stops the
 * thread first, then closes the listener and every kept connection.
 */
#include "support/silent_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/closed_port.h"

namespace qd::test {

SilentServer::SilentServer() {
  listener_ = bindLoopbackSocket(&port_);
  if (::listen(listener_, 16) != 0) {
    ::close(listener_);
    throw std::runtime_error("listen failed");
  }
  thread_ = std::thread([this] { serve(); });
}

SilentServer::~SilentServer() {
  // Wakes the accept below; the connections close with it.
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  // This runs only after the join, when serve can no longer append to connections_.
  for (int fd : connections_) ::close(fd);
}

std::string SilentServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool SilentServer::waitForConnections(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate is checked under mutex_ before any waiting, so a connection accepted before the
  // call still counts; a count of 0 returns true at once.
  return accepted_.wait_for(lock, limit,
                            [&] { return static_cast<int>(connections_.size()) >= count; });
}

void SilentServer::serve() {
  for (;;) {
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    {
      std::lock_guard lock(mutex_);
      connections_.push_back(fd);
    }
    accepted_.notify_all();
  }
}

// The argument shape is method, url, an empty header list, a body of kind "none", cookies on and
// timeoutMs 0, plus the execId the test uses to cancel it.
Json endlessSend(const std::string& url, const std::string& execId) {
  return {{"request",
           {{"method", "GET"},
            {"url", url},
            {"headers", Json::array()},
            {"body", {{"kind", "none"}}},
            {"options", {{"cookies", true}, {"timeoutMs", 0}}},
            {"execId", execId}}}};
}

}  // namespace qd::test
