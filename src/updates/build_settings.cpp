#include "updates/build_settings.h"

#include <cstdlib>

namespace qd {

namespace {

[[maybe_unused]] std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

Updates::Settings buildUpdateSettings() {
  Updates::Settings settings{QD_UPDATE_ENDPOINT, QD_UPDATE_PUBKEY, {}, {}, {}, {}};
#ifdef QD_TEST_HOOKS
  // Compiled only into builds that carry the test suite (never a release build).
  std::string endpoint = variable("QUENDERBY_TEST_UPDATE_ENDPOINT");
  if (!endpoint.empty()) {
    settings.endpoint = endpoint;
    settings.pubkey = variable("QUENDERBY_TEST_UPDATE_PUBKEY");
    settings.caFile = variable("QUENDERBY_TEST_UPDATE_CA_FILE");
    settings.installTarget = variable("QUENDERBY_TEST_UPDATE_TARGET");
  }
#endif
  return settings;
}

}  // namespace qd
