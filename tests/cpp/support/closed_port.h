#pragma once

namespace qd::test {

// A loopback port that refuses connections: the socket is bound (so nobody else takes the port)
// but never listens.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port that was free a moment ago, for servers that take a port number (nghttpd).
int freeLoopbackPort();

// A TCP socket bound to 127.0.0.1 on a free port (not listening yet); sets *port.
int bindLoopbackSocket(int* port);

}  // namespace qd::test
