#pragma once

#include <string>
#include <string_view>

#include "lib/json.h"
#include "postman/import_context.h"

namespace qd::postman {

// An OpenAPI description, or one of a version this program does not read. The document's paths
// are let go as they are converted.
void importDescription(ImportContext& ctx, const std::string& source, Json& document);
// A HAR capture; its collection is named after the file it came from.
void importCapture(ImportContext& ctx, const std::string& source, const Json& capture);

// Whether text that is not JSON could be a YAML API description: a top-level "openapi" or
// "swagger" key at the start of a line. Anything else is left alone as before.
bool looksLikeYamlDescription(std::string_view text);

}  // namespace qd::postman
