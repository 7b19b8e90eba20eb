#pragma once

#include <string>

#include "updates/updater.h"

namespace qd {

// GETs an HTTPS address (redirects are followed, to HTTPS only) and returns the body of a 2xx
// answer. onChunk, when given, hears about every body chunk. `caFile` empty uses the system's
// trusted certificates. Throws AppError whose text starts with `what`, e.g. "Update check failed".
std::string fetchHttps(const std::string& url, const std::string& caFile, const std::string& what,
                       const ChunkCallback* onChunk = nullptr);

}  // namespace qd
