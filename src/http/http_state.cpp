#include "http/http_state.h"

namespace qd {

CancelFlag HttpState::begin(const std::string& execId) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  inFlight_.with([&](auto& map) { map[execId] = flag; });
  return flag;
}

void HttpState::end(const std::string& execId, const CancelFlag& flag) {
  inFlight_.with([&](auto& map) {
    auto it = map.find(execId);
    if (it != map.end() && it->second == flag) map.erase(it);
  });
}

bool HttpState::cancel(const std::string& execId) {
  try {
    return inFlight_.with([&](auto& map) {
      auto it = map.find(execId);
      if (it == map.end()) return false;
      it->second->store(true);
      return true;
    });
  } catch (const AppError&) {
    return false;
  }
}

void HttpState::keep(const std::string& execId, SharedBody body) {
  finished_.with([&](Store& store) {
    store.bytes += body->size();
    store.entries.push_back({execId, std::move(body)});
    while (store.entries.size() > kMaxFinished ||
           (store.bytes > kMaxFinishedBytes && store.entries.size() > 1)) {
      store.bytes -= store.entries.front().body->size();
      store.entries.pop_front();
    }
  });
}

SharedBody HttpState::find(const std::string& execId) {
  return finished_.with([&](Store& store) -> SharedBody {
    for (const Finished& entry : store.entries) {
      if (entry.execId == execId) return entry.body;
    }
    return nullptr;
  });
}

}  // namespace qd
