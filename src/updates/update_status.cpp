/*
 * Builds UpdateStatus values and turns them into JSON for the page. Each factory starts from of(),
 * so every field outside the chosen state keeps its default. toJson writes "state" and then only
 * the keys that belong to that state, so stale fields never reach the page.
 */
#include "updates/update_status.h"

namespace qd {

UpdateStatus UpdateStatus::upToDate(std::int64_t checkedAt) {
  UpdateStatus status = of(State::UpToDate);
  // A negative timestamp is stored as 0.
  status.checkedAt = checkedAt < 0 ? 0 : checkedAt;
  return status;
}

UpdateStatus UpdateStatus::downloading(std::string version, int percent) {
  UpdateStatus status = of(State::Downloading);
  status.version = std::move(version);
  // The percent is stored as given, with no clamping.
  status.percent = percent;
  return status;
}

UpdateStatus UpdateStatus::ready(std::string version, std::optional<std::string> notes) {
  UpdateStatus status = of(State::Ready);
  status.version = std::move(version);
  status.notes = std::move(notes);
  return status;
}

UpdateStatus UpdateStatus::error(std::string message) {
  UpdateStatus status = of(State::Error);
  status.message = std::move(message);
  return status;
}

Json UpdateStatus::toJson() const {
  Json out = Json::object();
  switch (state) {
    case State::Disabled:
      out["state"] = "disabled";
      break;
    case State::Idle:
      out["state"] = "idle";
      break;
    case State::Checking:
      out["state"] = "checking";
      break;
    case State::UpToDate:
      out["state"] = "upToDate";
      out["checkedAt"] = checkedAt;
      break;
    case State::Downloading:
      out["state"] = "downloading";
      out["version"] = version;
      out["percent"] = percent;
      break;
    case State::Ready:
      out["state"] = "ready";
      out["version"] = version;
      // Missing notes become JSON null, so a ready status always carries a "notes" key.
      out["notes"] = notes ? Json(*notes) : Json(nullptr);
      break;
    case State::Error:
      out["state"] = "error";
      out["message"] = message;
      break;
  }
  return out;
}

}  // namespace qd
