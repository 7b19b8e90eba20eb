#pragma once

#include <vector>

#include "db/documents/variable.h"
#include "lib/json.h"

namespace qd {

// The collection's "variable" array. Each variable reuses the first unused stored entry with the
// same key (variables are matched by key, not position, so reordering keeps their extras).
// storedVariables may be nullptr.
Json exportCollectionVariables(const std::vector<Variable>& variables, const Json* storedVariables);

}  // namespace qd
