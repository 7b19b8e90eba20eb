#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "shell/serve/http_loop.h"

namespace qd {

// Fans back-end events out to every connected /events client. Frames are handed to each client's
// connection without waiting, so a slow reader never blocks the emitter.
class EventStream {
 public:
  // reply has begun streaming; returns the client's id for disconnect(). After closeAll() the
  // stream is ended at once.
  int connect(HttpReply reply);
  void disconnect(int id);
  // frame is a complete server-sent-event frame, ending in a blank line.
  void publish(const std::string& frame);
  // Ends every stream, and every later one as it connects (server shutdown).
  void closeAll();
  std::size_t clientCount();

 private:
  std::mutex mutex_;
  std::map<int, HttpReply> clients_;
  int nextId_ = 1;
  bool closed_ = false;
};

}  // namespace qd
