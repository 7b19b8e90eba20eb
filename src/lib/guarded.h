#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "lib/app_error.h"

namespace qd {

// A value behind a mutex that becomes poisoned when a holder leaves by an exception other than
// AppError: such an exception means the holder may have left the value half-changed, so nobody
// may touch it again until restart. AppError is an ordinary failure and leaves the lock usable.
// A value that can mend itself (a connection rolls back its open transaction) is given a recovery
// step; the lock is then poisoned only when the recovery fails.
template <class T>
class Guarded {
 public:
  // Runs under the lock after an unexpected exception; true when the value is sound again.
  using Recovery = std::function<bool(T&)>;

  template <class... Args>
  explicit Guarded(std::string poisonedText, Args&&... args)
      : poisonedText_(std::move(poisonedText)), value_(std::forward<Args>(args)...) {}

  // Set before the value is shared with other threads.
  void setRecovery(Recovery recovery) { recovery_ = std::move(recovery); }

  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mutex_);
    if (poisoned_) throw AppError::message(poisonedText_);
    try {
      return std::forward<F>(f)(value_);
    } catch (const AppError&) {
      throw;
    } catch (...) {
      if (!recovered()) poisoned_ = true;
      throw;
    }
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  bool recovered() noexcept {
    if (!recovery_) return false;
    try {
      return recovery_(value_);
    } catch (...) {
      return false;
    }
  }

  mutable std::mutex mutex_;
  bool poisoned_ = false;
  std::string poisonedText_;
  Recovery recovery_;
  T value_;
};

}  // namespace qd
