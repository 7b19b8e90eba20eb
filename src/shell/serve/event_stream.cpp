/*
 * Keeps the live event-stream replies in a map keyed by ids counting up from 1, guarded by one
 * mutex so that connect, publish and closeAll may come from different threads. Once closeAll has
 * run, connect ends each new reply and returns 0, an id no client holds.
 */
#include "shell/serve/event_stream.h"

namespace qd {

int EventStream::connect(HttpReply reply) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    reply.end();
    return 0;
  }
  int id = nextId_++;
  clients_.emplace(id, std::move(reply));
  return id;
}

void EventStream::disconnect(int id) {
  std::lock_guard lock(mutex_);
  clients_.erase(id);
}

void EventStream::publish(const std::string& frame) {
  std::lock_guard lock(mutex_);
  for (auto& [id, client] : clients_) client.send(frame);
}

void EventStream::closeAll() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (auto& [id, client] : clients_) client.end();
  clients_.clear();
}

std::size_t EventStream::clientCount() {
  std::lock_guard lock(mutex_);
  return clients_.size();
}

}  // namespace qd
