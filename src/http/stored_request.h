#pragma once

#include <string_view>

#include "lib/json.h"

namespace qd {

// The request document kept in a history row, read leniently: text that does not parse as a
// request document gives the default request, never an error.
Json readStoredRequest(std::string_view text);

}  // namespace qd
