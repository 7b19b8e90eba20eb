#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "updates/updater.h"

namespace qd {

// The platform key this build looks for in a manifest, e.g. "linux-x86_64".
std::string currentPlatformKey();

// Reads the update manifest: {"version", "notes", "pub_date", "platforms": {key: {"url",
// "signature"}}}. Nothing when its version is not newer than `runningVersion` or it has no entry
// for `platform`. Throws AppError when the manifest cannot be used.
std::optional<UpdateInfo> readManifest(std::string_view text, std::string_view runningVersion,
                                       std::string_view platform);

}  // namespace qd
