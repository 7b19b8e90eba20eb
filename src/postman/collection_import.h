#pragma once

#include <string_view>

#include "lib/json.h"
#include "postman/import_context.h"

namespace qd::postman {

// Plans one Postman v2.0/v2.1 collection object with its folders and requests, and its report
// entry. Throws only when the run is stopped. schemaLabel names the format of a collection
// converted from another tool's document; empty, the label comes from the collection's schema.
void importCollection(ImportContext& ctx, const Json& collection,
                      std::string_view schemaLabel = {});

}  // namespace qd::postman
