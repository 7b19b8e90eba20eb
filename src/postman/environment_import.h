#pragma once

#include "lib/json.h"
#include "postman/import_context.h"

namespace qd::postman {

// Creates an environment from a Postman environment document, or merges a globals document into
// the workspace's globals row, and appends the report entry. Only database errors are thrown.
void importEnvironment(ImportContext& ctx, const Json& document, bool isGlobals);

}  // namespace qd::postman
