/*
 * Tracks sends in flight by execution id, each with a shared cancel flag, and keeps recent
 * finished bodies in a bounded oldest-first store. A send is reserved when dispatched, claimed by
 * begin when its job runs, and removed by end only while its flag is still the one in the entry,
 * so a later send under the same id keeps its own. Each half sits behind its own Guarded lock.
 */
#include "http/http_state.h"

namespace qd {

CancelFlag HttpState::reserve(const std::string& execId) {
  return inFlight_.with([&](InFlight& inFlight) {
    // The flag starts true once cancelAll has closed the registry, so a send registered afterwards
    // is cancelled from the start.
    auto flag = std::make_shared<std::atomic<bool>>(inFlight.closed);
    inFlight.entries[execId] = Entry{flag, false};
    return flag;
  });
}

CancelFlag HttpState::begin(const std::string& execId) {
  return inFlight_.with([&](InFlight& inFlight) {
    Entry& entry = inFlight.entries[execId];
    // operator[] yields an entry with no flag when nothing was reserved. A claimed entry belongs
    // to an earlier running send under the same id; giving this one a new flag makes that send's
    // end() stop matching.
    if (!entry.flag || entry.claimed) {
      entry.flag = std::make_shared<std::atomic<bool>>(inFlight.closed);
    }
    entry.claimed = true;
    return entry.flag;
  });
}

void HttpState::end(const std::string& execId, const CancelFlag& flag) {
  inFlight_.with([&](InFlight& inFlight) {
    auto it = inFlight.entries.find(execId);
    if (it != inFlight.entries.end() && it->second.flag == flag) inFlight.entries.erase(it);
  });
}

bool HttpState::cancel(const std::string& execId) {
  try {
    return inFlight_.with([&](InFlight& inFlight) {
      auto it = inFlight.entries.find(execId);
      if (it == inFlight.entries.end()) return false;
      it->second.flag->store(true);
      return true;
    });
  } catch (const AppError&) {
    return false;
  }
}

void HttpState::cancelAll() {
  try {
    inFlight_.with([](InFlight& inFlight) {
      inFlight.closed = true;
      for (auto& [execId, entry] : inFlight.entries) entry.flag->store(true);
    });
  } catch (const AppError&) {
    // A poisoned registry: its sends still end at their own timeouts.
  }
}

void HttpState::keep(const std::string& execId, SharedBody body) {
  finished_.with([&](Store& store) {
    store.bytes += body->size();
    store.entries.push_back({execId, std::move(body)});
    // With 40 kept and a 41st added, the front one goes. The size check keeps a lone body even
    // when it alone exceeds kMaxFinishedBytes.
    while (store.entries.size() > kMaxFinished ||
           (store.bytes > kMaxFinishedBytes && store.entries.size() > 1)) {
      store.bytes -= store.entries.front().body->size();
      store.entries.pop_front();
    }
  });
}

SharedBody HttpState::find(const std::string& execId) {
  return finished_.with([&](Store& store) -> SharedBody {
    // Scanning from the front returns the oldest match when an id was kept twice.
    for (const Finished& entry : store.entries) {
      if (entry.execId == execId) return entry.body;
    }
    return nullptr;
  });
}

}  // namespace qd
