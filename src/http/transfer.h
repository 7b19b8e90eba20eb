#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "http/cookie.h"
#include "http/http_request.h"
#include "http/transfer_result.h"

namespace qd {

// Responses are held in memory; anything larger fails with "too_large".
inline constexpr std::size_t kMaxBodyBytes = 536870912;

struct TransferLimits {
  std::size_t maxBodyBytes = kMaxBodyBytes;
};

// Performs one HTTP exchange on the calling thread. `jar` is the stored cookie jar (absent when the
// request does not use cookies). The transfer aborts with "cancelled" once `cancel` is set.
// Failures come back as HttpError, never as exceptions (short of running out of memory).
TransferOutcome performTransfer(const HttpRequest& request,
                                const std::optional<std::vector<Cookie>>& jar,
                                const std::atomic<bool>& cancel, const TransferLimits& limits = {});

}  // namespace qd
