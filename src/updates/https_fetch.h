#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "updates/updater.h"

namespace qd {

// One GET of an update file.
struct HttpsFetch {
  std::string url;
  // Empty: the system's trusted certificates.
  std::string caFile;
  // What failed, the start of every error text, e.g. "Update check failed".
  std::string what;
  // A body larger than this (announced or received) fails the fetch.
  std::uint64_t maxBytes = 0;
  // When given, hears about every body chunk.
  const ChunkCallback* onChunk = nullptr;
  // When given, polled while connecting and transferring; true ends the fetch.
  std::function<bool()> stopRequested;
};

// GETs an HTTPS address (redirects are followed, to HTTPS only) and returns the body of a 2xx
// answer. Throws AppError whose text starts with `what`.
std::string fetchHttps(const HttpsFetch& fetch);

}  // namespace qd
