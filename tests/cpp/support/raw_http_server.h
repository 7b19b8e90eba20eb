#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qd::test {

// A bare loopback HTTP/1.1 peer for checks that need the exact bytes: it records each request's
// head as received and answers every request with the same canned response, then closes.
class RawHttpServer {
 public:
  explicit RawHttpServer(std::string response);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  std::string url(const std::string& path = "/") const;
  // Request heads (request line and header lines, up to the blank line) received so far.
  std::vector<std::string> heads();

 private:
  void serve();
  std::string response_;
  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace qd::test
