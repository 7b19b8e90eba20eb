#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "lib/guarded.h"

namespace qd {

// A send's cancel flag: set once by cancel_request, read by the running transfer.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
// A finished response body: immutable and shared, so a reader keeps it alive while the store
// evicts it.
using SharedBody = std::shared_ptr<const std::string>;

// Per-execution state of sends: executions in flight and the bodies the page can still ask for.
// Each half has its own lock, held only for a lookup, insert or removal.
class HttpState {
 public:
  static constexpr std::size_t kMaxFinished = 40;
  static constexpr std::size_t kMaxFinishedBytes = 536870912;

  HttpState() = default;
  HttpState(const HttpState&) = delete;
  HttpState& operator=(const HttpState&) = delete;

  // Registers a send under execId as soon as it is dispatched, before its job runs, so a cancel
  // that follows at once finds it. Returns its flag.
  CancelFlag reserve(const std::string& execId);
  // The running send takes its entry: the one reserved for it, else a fresh one (an older entry
  // under the same id is dropped).
  CancelFlag begin(const std::string& execId);
  // Removes the entry, unless a later send under the same id has replaced it.
  void end(const std::string& execId, const CancelFlag& flag);
  // true when execId is in flight and is now flagged; false otherwise (a poisoned lock too).
  bool cancel(const std::string& execId);
  // Flags every send in flight and every one registered from now on (the application closes).
  void cancelAll();

  // Keeps a finished body, evicting the oldest while more than kMaxFinished remain, or while
  // they exceed kMaxFinishedBytes and more than one is left.
  void keep(const std::string& execId, SharedBody body);
  // The oldest kept body under execId, or null.
  SharedBody find(const std::string& execId);

 private:
  struct Finished {
    std::string execId;
    SharedBody body;
  };
  struct Store {
    std::deque<Finished> entries;
    std::size_t bytes = 0;
  };

  struct Entry {
    CancelFlag flag;
    bool claimed = false;  // a running send has taken it
  };
  struct InFlight {
    std::unordered_map<std::string, Entry> entries;
    bool closed = false;
  };

  Guarded<InFlight> inFlight_{"Execution registry lock is poisoned"};
  Guarded<Store> finished_{"Response store lock is poisoned"};
};

}  // namespace qd
