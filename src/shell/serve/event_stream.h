#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qd {

// Fans back-end events out to every connected /events client. Each client has its own queue so a
// slow reader never blocks the emitter.
class EventStream {
 public:
  struct Client {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> frames;
    bool closed = false;
  };

  std::shared_ptr<Client> connect();
  void disconnect(const std::shared_ptr<Client>& client);
  // frame is a complete server-sent-event frame, ending in a blank line.
  void publish(const std::string& frame);
  // Wakes every client so its connection can end (server shutdown).
  void closeAll();
  std::size_t clientCount();

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<Client>> clients_;
  bool closed_ = false;
};

}  // namespace qd
