#pragma once

namespace qd {

inline constexpr const char* kAppName = "Quenderby";
// The project version from the build ("0.1.3"), and the User-Agent made of it.
extern const char* const kVersion;
extern const char* const kUserAgent;
// The per-user data folder's name under the platform's data directory.
inline constexpr const char* kAppIdentifier = "com.quenderby.app";

}  // namespace qd
