#include "shell/serve/event_stream.h"

#include <algorithm>

namespace qd {

std::shared_ptr<EventStream::Client> EventStream::connect() {
  auto client = std::make_shared<Client>();
  std::lock_guard lock(mutex_);
  client->closed = closed_;
  clients_.push_back(client);
  return client;
}

void EventStream::disconnect(const std::shared_ptr<Client>& client) {
  std::lock_guard lock(mutex_);
  std::erase(clients_, client);
}

void EventStream::publish(const std::string& frame) {
  std::lock_guard lock(mutex_);
  for (auto& client : clients_) {
    {
      std::lock_guard clientLock(client->mutex);
      client->frames.push_back(frame);
    }
    client->ready.notify_one();
  }
}

void EventStream::closeAll() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (auto& client : clients_) {
    {
      std::lock_guard clientLock(client->mutex);
      client->closed = true;
    }
    client->ready.notify_all();
  }
}

std::size_t EventStream::clientCount() {
  std::lock_guard lock(mutex_);
  return clients_.size();
}

}  // namespace qd
