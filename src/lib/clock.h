#pragma once

#include <cstdint>

namespace qd {

// Milliseconds since the Unix epoch from the system clock; 0 for a clock set before the epoch.
std::int64_t nowMillis();
// Whole seconds since the Unix epoch (cookie expiry works in seconds).
std::int64_t nowSeconds();

}  // namespace qd
