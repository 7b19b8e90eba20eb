#pragma once

#include <memory>

#include "updates/updater.h"

namespace qd {

// The real updater: manifest and archive over HTTPS, minisign verification, and on Linux the
// new executable from a .tar.gz put in place of the running one. Throws AppError when the
// configuration is unusable (no key, a bad key, an endpoint that is not HTTPS).
std::unique_ptr<Updater> makeLinuxUpdater(const UpdaterConfig& config);

}  // namespace qd
