#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qd {

// Length of the longest prefix of text that is valid UTF-8.
std::size_t validUtf8Prefix(std::string_view text);

// text with every invalid UTF-8 sequence replaced by U+FFFD (one per maximal invalid subpart, so
// a truncated character becomes one replacement character, not several).
std::string utf8Lossy(std::string_view text);

}  // namespace qd
