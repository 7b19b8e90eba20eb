#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qd {

// An update offered by the manifest for this platform, newer than the running version.
struct UpdateInfo {
  std::string version;
  std::optional<std::string> notes;
  std::string pubDate;
  std::string url;
  std::string signature;  // the text of a minisign signature file
};

// Called for every received chunk with its length and the total the server announced, if any.
// Returning false stops the transfer (the download then fails).
using ChunkCallback = std::function<bool(std::size_t length, std::optional<std::uint64_t> total)>;

// Fetches, verifies and installs updates. Every failure is an AppError carrying the text the user
// sees. The service is written against this interface so it can be driven by a double in tests.
class Updater {
 public:
  virtual ~Updater() = default;

  // Nothing when the endpoint offers no newer version for this platform.
  virtual std::optional<UpdateInfo> check() = 0;
  // The complete archive, already verified against the public key.
  virtual std::string download(const UpdateInfo& update, const ChunkCallback& onChunk) = 0;
  // Verifies the bytes again and puts the new executable in place of the running one.
  virtual void install(const UpdateInfo& update, const std::string& bytes) = 0;
  // Starts the installed executable in place of this process; returns only on failure (it throws)
  // or when a test replaced the action.
  virtual void restart() = 0;
};

struct UpdaterConfig {
  // Base64 minisign public key: the whole key file, or just its key line.
  std::string pubkey;
  // HTTPS addresses of the manifest, tried in order.
  std::vector<std::string> endpoints;
  // Trusted certificates for the update host; empty means the system's store.
  std::string caFile;
  // The executable to replace; empty means the running one.
  std::string installTarget;
  // Replaces the default restart (exec of the installed executable with the same arguments).
  std::function<void()> restart;
  // Polled during every fetch; true (the application is closing) ends it.
  std::function<bool()> stopRequested;
};

using UpdaterFactory = std::function<std::unique_ptr<Updater>(const UpdaterConfig&)>;

}  // namespace qd
