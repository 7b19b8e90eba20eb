#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "openapi/ref_resolver.h"

namespace qd::openapi {

// Schemas nest without end through references, and a reference used twice per level doubles the
// sample with every level: both are bounded, and what is cut is reported.
inline constexpr std::size_t kMaxSampleDepth = 10;
inline constexpr std::size_t kMaxSampleValues = 10'000;

// The value a schema or parameter gives as its own: "example", the first of "examples" (a list in
// JSON Schema, a map of example objects in OpenAPI), "const", "default", then the first "enum".
std::optional<Json> declaredExample(const Json* node, RefResolver& refs, std::string_view location);

// A value that fits a schema, built from its examples and types; null when nothing fits.
Json sampleSchema(const Json* schema, RefResolver& refs, std::string_view location);

// A sample as the text of a parameter or a form row: strings as they are, lists of scalars
// joined with commas, anything else as compact JSON.
std::string valueText(const Json& value);

}  // namespace qd::openapi
