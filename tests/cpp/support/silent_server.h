#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/json.h"

namespace qd::test {

// A loopback peer that accepts connections and never answers: a send to it runs until it is
// cancelled (or its own timeout ends it).
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string url(const std::string& path = "/") const;
  // Waits until at least count connections have been accepted; false when the limit passed.
  bool waitForConnections(int count, std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  void serve();
  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable accepted_;
  std::vector<int> connections_;
  std::thread thread_;
};

// The arguments of a send_request to url with no time limit of its own: against a SilentServer
// it runs until it is cancelled.
Json endlessSend(const std::string& url, const std::string& execId);

}  // namespace qd::test
