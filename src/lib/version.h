#pragma once

namespace qd {

inline constexpr const char* kAppName = "Quenderby";
inline constexpr const char* kVersion = "0.1.3";
inline constexpr const char* kUserAgent = "Quenderby/0.1.3";
// The per-user data folder's name under the platform's data directory.
inline constexpr const char* kAppIdentifier = "com.quenderby.app";

}  // namespace qd
