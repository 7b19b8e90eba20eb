/*
 * Works out the per-user data directory from the environment and creates it on disk.
 * resolveDataDir picks the path; createDataDir then makes its parents with default permissions,
 * and the last directory itself with mode 0700.
 */
#include "lib/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "lib/app_error.h"
#include "lib/version.h"

namespace qd {

std::optional<std::string> resolveDataDir() {
  if (const char* explicitDir = std::getenv("QUENDERBY_DATA_DIR")) return std::string(explicitDir);
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An XDG_DATA_HOME that is not an absolute path is ignored and HOME is used instead.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return std::nullopt;
    base = std::string(home) + "/.local/share";
  }
  return base + "/" + kAppIdentifier;
}

void createDataDir(const std::string& dir) {
  if (dir.empty()) return;  // the working directory: nothing to create
  std::filesystem::path path(dir);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return;
  if (path.has_parent_path() && path.parent_path() != path) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw AppError::io(ec.value());
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw AppError::io(errno);
}

}  // namespace qd
