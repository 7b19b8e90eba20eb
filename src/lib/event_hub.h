#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lib/json.h"

namespace qd {

// Back-end events for the page ("menu", "update-status", file drops). Each face subscribes once
// and carries the event to its page in its own way.
class EventHub {
 public:
  using Listener = std::function<void(const std::string& name, const Json& payload)>;

  // Returns a handle for unsubscribe.
  int subscribe(Listener listener);
  void unsubscribe(int handle);
  void emit(const std::string& name, const Json& payload);

 private:
  std::mutex mutex_;
  int next_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

}  // namespace qd
