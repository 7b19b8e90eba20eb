#pragma once

#include <atomic>

namespace qd {

// Raised once when the back end shuts down. Long jobs read it between their units of work (an
// imported document, a block of a download) and give up, so the process can end on time.
class StopSignal {
 public:
  StopSignal() = default;
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void raise() noexcept { raised_.store(true, std::memory_order_release); }
  bool raised() const noexcept { return raised_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> raised_{false};
};

}  // namespace qd
