#pragma once

#include <optional>
#include <string>

namespace qd {

// QUENDERBY_DATA_DIR verbatim when set (the empty value included), else the per-user data directory
// ($XDG_DATA_HOME or ~/.local/share) joined with the application's identifier; nullopt when the
// platform cannot name it.
std::optional<std::string> resolveDataDir();

// Creates dir and its missing parents; the data directory itself is made readable only by the user
// since the database holds tokens and passwords. An existing directory is left as it is.
void createDataDir(const std::string& dir);

}  // namespace qd
