#pragma once

#include <curl/curl.h>

#include <string>

namespace qd {

// The error kind the page shows for a failed libcurl transfer. Code 23 (write error) is "too_large"
// only when our own body limit stopped the write.
std::string errorKindOf(CURLcode code, bool bodyLimitHit);

}  // namespace qd
