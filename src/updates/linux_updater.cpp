/*
 * Implements the Updater interface by combining HTTPS fetching, manifest reading, minisign
 * verification and atomic file replacement. The constructor checks the endpoints and parses the
 * public key once, so every later call can use key_ directly. check() tries the endpoints in order
 * and reads the manifest from the first one that can be fetched. download() fetches the archive
 * and verifies its signature, and install() verifies it again before extracting the executable
 * over the target. restart() then runs that same target, unless a restart hook is configured.
 */
#include "updates/linux_updater.h"

#include "lib/app_error.h"
#include "lib/version.h"
#include "updates/https_fetch.h"
#include "updates/manifest.h"
#include "updates/minisign.h"
#include "updates/self_replace.h"
#include "updates/tar_gz_reader.h"
#include "updates/update_address.h"

namespace qd {

namespace {

constexpr const char* kExecutableName = "quenderby";
// A manifest is a few hundred bytes; an archive holds one executable.
constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;
constexpr std::uint64_t kMaxArchiveBytes = 256ull * 1024 * 1024;

class LinuxUpdater : public Updater {
 public:
  explicit LinuxUpdater(const UpdaterConfig& config) : config_(config) {
    if (config_.endpoints.empty()) throw AppError::message("No update endpoint is configured");
    for (const auto& endpoint : config_.endpoints) {
      if (!isHttpsAddress(endpoint)) {
        throw AppError::message("The update endpoint is not an HTTPS address: " + endpoint);
      }
    }
    if (config_.pubkey.empty()) throw AppError::message("No update public key is configured");
    key_ = parseMinisignPublicKey(config_.pubkey);
  }

  // Only a failed fetch moves on to the next endpoint. A manifest that was fetched but cannot be
  // used throws out of readManifest and ends the loop.
  std::optional<UpdateInfo> check() override {
    std::optional<AppError> last;
    for (const auto& endpoint : config_.endpoints) {
      std::string text;
      try {
        text = fetchHttps({endpoint, config_.caFile, "Update check failed", kMaxManifestBytes,
                           nullptr, config_.stopRequested});
      } catch (const AppError& error) {
        last = error;
        continue;
      }
      return readManifest(text, kVersion, currentPlatformKey());
    }
    // last is always set here. The constructor rejects an empty endpoint list, and the loop gets
    // this far only after every endpoint's fetch has failed.
    throw *last;
  }

  std::string download(const UpdateInfo& update, const ChunkCallback& onChunk) override {
    std::string bytes = fetchHttps({update.url, config_.caFile, "Update download failed",
                                    kMaxArchiveBytes, &onChunk, config_.stopRequested});
    // Throws on a bad signature; the bytes go out of scope with it.
    verifyMinisign(bytes, update.signature, key_);
    return bytes;
  }

  void install(const UpdateInfo& update, const std::string& bytes) override {
    // Checked again: the bytes spent time in memory since the download.
    verifyMinisign(bytes, update.signature, key_);
    // If the archive lacks the executable or extraction throws, replaceFileAtomically removes its
    // temporary file and the target stays as it was.
    replaceFileAtomically(
        target(), [&](const ByteSink& sink) { extractFromTarGz(bytes, kExecutableName, sink); });
  }

  void restart() override {
    if (config_.restart) {
      config_.restart();
      return;
    }
    // Without a hook, the process image is replaced. This call returns only by throwing when exec
    // fails.
    execWithSameArguments(target());
  }

 private:
  // Resolved once, before any replacement: afterwards /proc/self/exe names a deleted file.
  const std::string& target() {
    // An empty target_ means it is not resolved yet. install() calls target() before
    // replaceFileAtomically runs, so restart() reuses the path taken while /proc/self/exe still
    // named the live file.
    if (target_.empty()) {
      target_ = config_.installTarget.empty() ? runningExecutablePath() : config_.installTarget;
    }
    return target_;
  }

  UpdaterConfig config_;
  MinisignPublicKey key_;
  std::string target_;
};

}  // namespace

std::unique_ptr<Updater> makeLinuxUpdater(const UpdaterConfig& config) {
  return std::make_unique<LinuxUpdater>(config);
}

}  // namespace qd
