#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <optional>
#include <string>

namespace qd {

// Reads the stream to its end; nothing as soon as it gives more than limit bytes, so a body over
// the limit is never held whole.
std::optional<std::string> readAtMost(GInputStream* stream, std::size_t limit);

}  // namespace qd
