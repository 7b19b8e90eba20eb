#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qd {

// ASCII white space: space, tab, line feed, vertical tab, form feed, carriage return. What every
// header, status line, cookie field and key file this program reads may be padded with.
inline constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

// text without the ASCII white space at either end.
inline std::string_view trimAscii(std::string_view text) {
  auto first = text.find_first_not_of(kAsciiSpace);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kAsciiSpace);
  return text.substr(first, last - first + 1);
}

// A size limit as messages give it: whole megabytes where it is one ("256 MB"), bytes otherwise.
inline std::string sizeLimitText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace qd
