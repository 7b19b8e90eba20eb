#pragma once

#include <string>

#include "lib/converted_collection.h"
#include "lib/json.h"
#include "openapi/openapi_document.h"

namespace qd::openapi {

// One collection from an OpenAPI 3.0/3.1 or Swagger 2.0 description: requests by operation,
// folders by first tag, a baseUrl variable from the first server. untitledName names a
// description without a title.
Conversion convertDescription(const Json& document, Flavor flavor, const std::string& untitledName);

}  // namespace qd::openapi
