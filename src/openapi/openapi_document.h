#pragma once

#include <optional>
#include <string>

#include "lib/json.h"

namespace qd::openapi {

enum class Flavor { Swagger2, OpenApi30, OpenApi31, Unsupported };

struct Declared {
  Flavor flavor;
  std::string version;  // as the document writes it
};

// Whether value is an API description by its top-level "openapi" or "swagger", and which.
// Versions other than 2.0, 3.0.x and 3.1.x are Unsupported.
std::optional<Declared> declaredVersion(const Json& value);

}  // namespace qd::openapi
