/*
 * Reads the system clock as counts since the Unix epoch, clamping negative results to zero.
 */
#include "lib/clock.h"

#include <chrono>

namespace qd {

std::int64_t nowMillis() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : ms;
}

std::int64_t nowSeconds() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // duration_cast truncates toward zero, so partial seconds are dropped.
  auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s < 0 ? 0 : s;
}

}  // namespace qd
