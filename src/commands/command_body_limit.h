#pragma once

#include <cstddef>

namespace qd {

// The longest command body either face reads. The largest argument is pasted import text of up
// to 256 MiB, whose JSON string form (quotes and backslashes escaped, line breaks written \n)
// takes at most twice that; 1 MiB more leaves room for the rest of the body.
inline constexpr std::size_t kMaxCommandBodyBytes =
    2 * (std::size_t{256} << 20) + (std::size_t{1} << 20);

}  // namespace qd
