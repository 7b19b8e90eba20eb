#pragma once

namespace qd {

// Per-execution state of sends: executions in flight and the bodies the page can still ask for.
class HttpState {
 public:
  HttpState() = default;
  HttpState(const HttpState&) = delete;
  HttpState& operator=(const HttpState&) = delete;
};

}  // namespace qd
