#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "lib/guarded.h"
#include "lib/json.h"
#include "updates/update_status.h"
#include "updates/updater.h"

namespace qd {

// The update status and the pending update. The page decides when to check and when to install;
// this object runs the steps, downloads in the background and announces every status change.
class Updates {
 public:
  // Receives every new status; the commands forward it as the "update-status" event.
  using Emit = std::function<void(const Json& status)>;

  struct Settings {
    // Empty: updates are off ("disabled") and nothing ever touches the network.
    std::string endpoint;
    std::string pubkey;
    std::string caFile;
    std::string installTarget;
    std::function<void()> restart;
    // Empty: the real updater.
    UpdaterFactory factory;
  };

  // From the build settings: release builds carry the endpoint and the public key.
  Updates();
  explicit Updates(Settings settings);
  ~Updates();
  Updates(const Updates&) = delete;
  Updates& operator=(const Updates&) = delete;

  UpdateStatus status();
  // Always answers a status: every failure becomes the "error" status.
  UpdateStatus check(const Emit& emit);
  // Installs the pending update and restarts; throws AppError when nothing is pending or the
  // install fails (the update then stays pending).
  void install();
  // Stops a running download and waits for it. Called before the event hub goes away.
  void stop();

 private:
  struct Pending {
    std::shared_ptr<Updater> updater;
    UpdateInfo update;
    std::string bytes;
  };

  void setStatus(const UpdateStatus& status, const Emit& emit);
  void startDownload(std::shared_ptr<Updater> updater, UpdateInfo update, Emit emit);
  void runDownload(const std::shared_ptr<Updater>& updater, const UpdateInfo& update,
                   const Emit& emit);

  Settings settings_;
  Guarded<UpdateStatus> status_;
  Guarded<std::optional<Pending>> pending_;
  std::atomic<bool> stopping_{false};
  std::mutex taskMutex_;
  std::thread task_;
};

}  // namespace qd
