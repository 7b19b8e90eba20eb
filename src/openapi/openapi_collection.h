#pragma once

#include <string>
#include <variant>

#include "lib/converted_collection.h"
#include "lib/json.h"
#include "openapi/openapi_document.h"

namespace qd::openapi {

// One collection from an OpenAPI 3.0/3.1 or Swagger 2.0 description: requests by operation,
// folders by first tag, a baseUrl variable from the first server, handed to sink a piece at a
// time. untitledName names a description without a title. A broken description is found before
// anything reaches the sink. Each path item is let go once its requests are with the sink (the
// paths of a large description are most of its tree), unless a reference leads into the paths.
std::variant<StreamedConversion, ConversionFailure> convertDescription(
    Json& document, Flavor flavor, const std::string& untitledName, CollectionSink& sink);

}  // namespace qd::openapi
