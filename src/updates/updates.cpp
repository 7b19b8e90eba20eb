#include "updates/updates.h"

#include "updates/build_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "lib/app_error.h"
#include "lib/clock.h"
#include "updates/linux_updater.h"
#include "updates/update_address.h"

namespace qd {

namespace {

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

// Progress moves in steps of at least five points so a download sends at most 21 events.
constexpr std::uint64_t kProgressStep = 5;

}  // namespace

Updates::Updates() : Updates(buildUpdateSettings()) {}

Updates::Updates(Settings settings)
    : settings_(std::move(settings)),
      status_("The update status is locked",
              settings_.endpoint.empty() ? UpdateStatus::disabled() : UpdateStatus::idle()),
      pending_("The update state is locked") {
  if (!settings_.factory) settings_.factory = makeLinuxUpdater;
}

Updates::~Updates() {
  stop();
}

void Updates::stop() {
  stopping_ = true;
  std::lock_guard lock(taskMutex_);
  if (task_.joinable()) task_.join();
}

UpdateStatus Updates::status() {
  try {
    return status_.with([](UpdateStatus& status) { return status; });
  } catch (const AppError&) {
    return UpdateStatus::idle();
  }
}

void Updates::setStatus(const UpdateStatus& status, const Emit& emit) {
  try {
    status_.with([&](UpdateStatus& current) { current = status; });
  } catch (const AppError&) {
    // An unusable lock drops the write; the page still hears about the step.
  }
  if (!emit) return;
  try {
    emit(status.toJson());
  } catch (...) {
    // The page may be gone; the status itself is kept.
  }
}

UpdateStatus Updates::check(const Emit& emit) {
  using State = UpdateStatus::State;
  // The look at the current state and the switch to "checking" are one step, so two checks
  // started together cannot both go ahead.
  std::optional<UpdateStatus> unchanged;
  try {
    unchanged = status_.with([](UpdateStatus& current) -> std::optional<UpdateStatus> {
      switch (current.state) {
        case State::Disabled:
        case State::Checking:
        case State::Downloading:
        case State::Ready:
          return current;
        default:
          current = UpdateStatus::checking();
          return std::nullopt;
      }
    });
  } catch (const AppError&) {
    // An unusable lock reads as "idle", so the check goes ahead.
  }
  if (unchanged) return *unchanged;
  if (emit) {
    try {
      emit(UpdateStatus::checking().toJson());
    } catch (...) {
    }
  }

  std::shared_ptr<Updater> updater;
  std::optional<UpdateInfo> found;
  UpdateStatus result = [&] {
    if (auto problem = updateAddressProblem(settings_.endpoint)) {
      return UpdateStatus::error("Bad update address: " + *problem);
    }
    try {
      UpdaterConfig config{settings_.pubkey,  {settings_.endpoint},
                           settings_.caFile,  settings_.installTarget,
                           settings_.restart, [this] { return stopping_.load(); }};
      updater = settings_.factory(config);
      found = updater->check();
    } catch (const std::exception& error) {
      return UpdateStatus::error(error.what());
    }
    if (!found) return UpdateStatus::upToDate(nowMillis());
    return UpdateStatus::downloading(found->version, 0);
  }();

  // The download starts only after this status is set, so none of its reports is overwritten.
  setStatus(result, emit);
  if (found) startDownload(std::move(updater), std::move(*found), emit);
  return result;
}

void Updates::startDownload(std::shared_ptr<Updater> updater, UpdateInfo update, Emit emit) {
  std::lock_guard lock(taskMutex_);
  if (stopping_) return;
  // An earlier task has already reported its end (or no new check could have started), so this
  // join waits at most for its last event.
  if (task_.joinable()) task_.join();
  task_ = std::thread([this, updater = std::move(updater), update = std::move(update),
                       emit = std::move(emit)] { runDownload(updater, update, emit); });
}

void Updates::runDownload(const std::shared_ptr<Updater>& updater, const UpdateInfo& update,
                          const Emit& emit) {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> lastReported;
  auto onChunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
    if (stopping_) return false;
    downloaded += length;
    if (total && *total > 0) {
      constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
      std::uint64_t product = downloaded > kMax / 100 ? kMax : downloaded * 100;
      std::uint64_t percent = std::min<std::uint64_t>(product / *total, 100);
      if (!lastReported || percent >= std::min<std::uint64_t>(*lastReported + kProgressStep, 255)) {
        lastReported = percent;
        setStatus(UpdateStatus::downloading(update.version, static_cast<int>(percent)), emit);
      }
    }
    return true;
  };

  std::string bytes;
  try {
    bytes = updater->download(update, onChunk);
  } catch (const std::exception& error) {
    if (!stopping_) setStatus(UpdateStatus::error(error.what()), emit);
    return;
  }
  if (stopping_) return;

  std::optional<std::string> notes;
  if (update.notes && !isBlank(*update.notes)) notes = update.notes;
  try {
    pending_.with([&](std::optional<Pending>& pending) {
      pending = Pending{updater, update, std::move(bytes)};
    });
  } catch (const AppError& error) {
    setStatus(UpdateStatus::error(error.text()), emit);
    return;
  }
  setStatus(UpdateStatus::ready(update.version, std::move(notes)), emit);
}

void Updates::install() {
  std::optional<Pending> taken = pending_.with([](std::optional<Pending>& pending) {
    std::optional<Pending> out = std::move(pending);
    pending.reset();
    return out;
  });
  if (!taken) throw AppError::message("No update has been downloaded yet");

  auto putBack = [&] {
    try {
      pending_.with([&](std::optional<Pending>& pending) { pending = std::move(taken); });
    } catch (const AppError&) {
      // The lock became unusable meanwhile: the update is lost until the next check.
    }
  };
  try {
    taken->updater->install(taken->update, taken->bytes);
    // Returns only when restarting failed or a test replaced the action. After a failure the
    // update stays pending, so "install" can simply be tried again.
    taken->updater->restart();
  } catch (const AppError&) {
    putBack();
    throw;
  } catch (const std::exception& error) {
    putBack();
    throw AppError::message(error.what());
  }
}

}  // namespace qd
