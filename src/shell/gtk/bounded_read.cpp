/*
 * Reads a GIO stream whole, giving nothing once more than limit bytes arrive.
 */
#include "shell/gtk/bounded_read.h"

namespace qd {

std::optional<std::string> readAtMost(GInputStream* stream, std::size_t limit) {
  std::string bytes;
  char buffer[16384];
  while (true) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    // bytes never exceeds limit, so the subtraction cannot wrap, and exactly limit bytes are
    // accepted.
    if (static_cast<std::size_t>(n) > limit - bytes.size()) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace qd
