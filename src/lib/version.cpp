#include "lib/version.h"

namespace qd {

// QD_VERSION comes from the build: the project version in CMakeLists.txt.
const char* const kVersion = QD_VERSION;
const char* const kUserAgent = "Quenderby/" QD_VERSION;

}  // namespace qd
