#pragma once

#include "lib/json.h"
#include "postman/import_context.h"

namespace qd::postman {

// Plans one Postman v2.0/v2.1 collection object with its folders and requests, and its report
// entry. Throws only when the run is stopped.
void importCollection(ImportContext& ctx, const Json& collection);

}  // namespace qd::postman
