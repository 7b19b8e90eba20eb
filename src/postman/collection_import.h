#pragma once

#include "lib/json.h"
#include "postman/import_context.h"

namespace qd::postman {

// Stores one Postman v2.0/v2.1 collection object with its folders and requests and appends its
// report entry. Only database errors are thrown.
void importCollection(ImportContext& ctx, const Json& collection);

}  // namespace qd::postman
