/*
 * Parses version text into SemVer and orders two of them by semantic-versioning precedence.
 * Parsing drops an optional leading "v" or "V", then checks and discards build metadata after "+",
 * collects dot-separated pre-release identifiers after the first "-", and requires exactly three
 * numeric core parts. Leading zeros in core numbers are accepted. Comparison looks at major, minor
 * and patch first and only then at the pre-release list.
 */
#include "updates/semver.h"

#include <algorithm>
#include <charconv>

namespace qd {

namespace {

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validIdentifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<std::uint64_t> number(std::string_view text) {
  if (!allDigits(text)) return std::nullopt;
  std::uint64_t value = 0;
  // Values past the uint64 range make from_chars report an error, so the whole version is refused.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Always yields at least one part: "" gives {""} and "a..b" gives {"a", "", "b"}, so empty
// identifiers reach validIdentifier and are rejected there.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

int compareIdentifiers(const std::string& a, const std::string& b) {
  bool numericA = allDigits(a);
  bool numericB = allDigits(b);
  if (numericA && numericB) {
    // Digits only, so the longer (without leading zeros) is the larger.
    std::string_view x = a, y = b;
    while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
    while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
    // Example: "9" against "10" gives sizes 1 and 2, so -1; "007" against "7" both trim to "7" and
    // compare equal.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
  }
  // An all-digit identifier precedes any identifier that has a letter or "-".
  if (numericA != numericB) return numericA ? -1 : 1;
  return a.compare(b);
}

}  // namespace

std::optional<SemVer> parseSemVer(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  // "+" is handled before "-", so a dash inside build metadata is never taken as the pre-release
  // start. Example: "v1.2.3-beta.2+exp-1" gives core 1.2.3 and pre-release {"beta", "2"}.
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    for (auto part : split(text.substr(plus + 1), '.')) {
      if (!validIdentifier(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  SemVer version;
  // Only the first dash splits, so "1.2.3-rc-1" keeps "rc-1" as one identifier.
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      if (!validIdentifier(part)) return std::nullopt;
      version.preRelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compareSemVer(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release follows every pre-release of the same version.
  if (a.preRelease.empty() || b.preRelease.empty()) {
    if (a.preRelease.empty() == b.preRelease.empty()) return 0;
    return a.preRelease.empty() ? 1 : -1;
  }
  std::size_t common = std::min(a.preRelease.size(), b.preRelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    int order = compareIdentifiers(a.preRelease[i], b.preRelease[i]);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  if (a.preRelease.size() == b.preRelease.size()) return 0;
  // When all shared identifiers are equal, the shorter list comes first: "1.0.0-alpha" precedes
  // "1.0.0-alpha.1".
  return a.preRelease.size() < b.preRelease.size() ? -1 : 1;
}

}  // namespace qd
