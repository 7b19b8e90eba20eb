/*
 * Pools up to count string buffers: take hands out fresh empty strings until count have been
 * given, then waits for one to come back. share wraps bytes so that when the last holder lets go,
 * the string's storage returns to the pool and one waiting take wakes.
 */
#include "http/piece_buffers.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace qd {

struct PieceBuffers::State {
  std::mutex mutex;
  std::condition_variable returned;
  std::vector<std::string> free;
  std::size_t given = 0;
  std::size_t count = 0;
};

PieceBuffers::PieceBuffers(std::size_t count) : state_(std::make_shared<State>()) {
  // A count of 0 is held to 1, so take never waits with no buffer ever given.
  state_->count = count == 0 ? 1 : count;
}

std::string PieceBuffers::take() {
  std::unique_lock lock(state_->mutex);
  if (state_->free.empty() && state_->given < state_->count) {
    ++state_->given;
    return {};
  }
  state_->returned.wait(lock, [&] { return !state_->free.empty(); });
  std::string buffer = std::move(state_->free.back());
  state_->free.pop_back();
  // clear keeps the capacity, which is what the pool reuses.
  buffer.clear();
  return buffer;
}

SharedBytes PieceBuffers::share(std::string bytes) {
  auto* owned = new std::string(std::move(bytes));
  // Holders share a const string; the buffer is moved out only once none is left.
  std::shared_ptr<const std::string> piece(owned, [state = state_](const std::string* text) {
    std::string buffer = std::move(*const_cast<std::string*>(text));
    delete text;
    {
      std::lock_guard lock(state->mutex);
      state->free.push_back(std::move(buffer));
    }
    state->returned.notify_one();
  });
  return SharedBytes(std::move(piece), std::string::npos);
}

}  // namespace qd
