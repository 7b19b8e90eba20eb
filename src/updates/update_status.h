#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/json.h"

namespace qd {

// The one update status the page follows. Only the fields of the current state are meaningful.
struct UpdateStatus {
  enum class State { Disabled, Idle, Checking, UpToDate, Downloading, Ready, Error };

  State state = State::Idle;
  std::int64_t checkedAt = 0;        // UpToDate
  std::string version;               // Downloading, Ready
  int percent = 0;                   // Downloading
  std::optional<std::string> notes;  // Ready
  std::string message;               // Error

  static UpdateStatus of(State state) {
    UpdateStatus status;
    status.state = state;
    return status;
  }
  static UpdateStatus disabled() { return of(State::Disabled); }
  static UpdateStatus idle() { return of(State::Idle); }
  static UpdateStatus checking() { return of(State::Checking); }
  static UpdateStatus upToDate(std::int64_t checkedAt);
  static UpdateStatus downloading(std::string version, int percent);
  static UpdateStatus ready(std::string version, std::optional<std::string> notes);
  static UpdateStatus error(std::string message);

  // {"state": ..., then the keys of that state in their fixed order}.
  Json toJson() const;
};

}  // namespace qd
