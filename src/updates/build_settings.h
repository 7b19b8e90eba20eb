#pragma once

#include "updates/updates.h"

namespace qd {

// The update endpoint and public key this build carries. Release builds take them from their
// configuration only; builds made with the test suite also honour the QUENDERBY_TEST_UPDATE_*
// variables, so journeys can run against a loopback update service signed with a test key.
Updates::Settings buildUpdateSettings();

}  // namespace qd
