#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

// MAJOR.MINOR.PATCH with an optional pre-release ("-beta.2") and build ("+abc", ignored in
// comparisons); a leading "v" is accepted.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;
};

std::optional<SemVer> parseSemVer(std::string_view text);

// Negative, zero or positive as a precedes, equals or follows b in semantic-versioning order.
int compareSemVer(const SemVer& a, const SemVer& b);

}  // namespace qd
