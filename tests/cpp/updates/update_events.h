#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "lib/json.h"
#include "updates/updates.h"

namespace qd::test {

// Collects the statuses a service announces and lets a test wait for one without sleeping.
class UpdateEvents {
 public:
  Updates::Emit emitter() {
    return [this](const Json& status) {
      std::lock_guard lock(mutex_);
      events_.push_back(status);
      changed_.notify_all();
    };
  }

  std::vector<Json> all() {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<std::string> states() {
    std::vector<std::string> out;
    for (const auto& event : all()) out.push_back(event["state"].get<std::string>());
    return out;
  }

  // True when an event in one of the final states (ready, error) arrived within a minute.
  bool waitForEnd() {
    return waitFor(
        [](const Json& event) { return event["state"] == "ready" || event["state"] == "error"; });
  }

  bool waitFor(const std::function<bool(const Json&)>& matches) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] {
      for (const auto& event : events_) {
        if (matches(event)) return true;
      }
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Json> events_;
};

}  // namespace qd::test
