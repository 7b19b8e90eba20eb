#pragma once

#include <ostream>

#include "http/jar_line.h"

namespace qd {

// Failure messages show a cookie as its jar line rather than as raw bytes.
inline void PrintTo(const Cookie& cookie, std::ostream* out) { *out << formatJarLine(cookie); }

}  // namespace qd
