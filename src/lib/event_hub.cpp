#include "lib/event_hub.h"

#include <algorithm>

namespace qd {

int EventHub::subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  int handle = next_++;
  listeners_.emplace_back(handle, std::move(listener));
  return handle;
}

void EventHub::unsubscribe(int handle) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const auto& entry) { return entry.first == handle; });
}

void EventHub::emit(const std::string& name, const Json& payload) {
  std::vector<Listener> copy;
  {
    std::lock_guard lock(mutex_);
    for (auto& [_, listener] : listeners_) copy.push_back(listener);
  }
  // Called outside the lock so a listener may subscribe or emit in turn.
  for (auto& listener : copy) listener(name, payload);
}

}  // namespace qd
