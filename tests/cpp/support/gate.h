#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qd::test {

// A one-way latch: handlers of a "slow" server wait on it, the test opens it when it is done, so
// nothing depends on how long anything takes.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Waits until opened or the deadline passes; true when opened.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return open_; });
  }
  bool isOpen() {
    std::lock_guard lock(mutex_);
    return open_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace qd::test
