#pragma once

#include "lib/json.h"

namespace qd {

// The Postman auth object with its parameter blocks in the v2.1 shape: a block written as an
// object ({"consumerKey": "…"}, as v2.0 files hold it) becomes the list [{"key", "value",
// "type"}] in the same order with the same values. Blocks already in the list shape, the "type"
// and every other key are kept as they are; anything but an object comes back unchanged.
Json postmanAuthAsList(const Json& auth);

}  // namespace qd
