/*
 * Works out a description's format and version from its top-level "openapi" key, or else from
 * "swagger". Numbers are accepted as well as strings, because unquoted versions in YAML parse as
 * numbers.
 */
#include "openapi/openapi_document.h"

#include "lib/json_access.h"

namespace qd::openapi {

namespace {

// "3.0" matches "3.0" and "3.0.3", but not "3.01"; likewise "3.10" is not a 3.1 version.
bool isVersion(const std::string& text, std::string_view minor) {
  return text == minor || text.rfind(std::string(minor) + ".", 0) == 0;
}

}  // namespace

std::optional<Declared> declaredVersion(const Json& value) {
  if (const Json* openapi = field(value, "openapi");
      openapi != nullptr && (openapi->is_string() || openapi->is_number())) {
    // "openapi: 3.0" unquoted in YAML is a number.
    std::string version = openapi->is_string()            ? openapi->get<std::string>()
                          : openapi->get<double>() == 3.0 ? "3.0"
                          : openapi->get<double>() == 3.1 ? "3.1"
                                                          : scalarText(*openapi);
    if (isVersion(version, "3.0")) return Declared{Flavor::OpenApi30, version};
    if (isVersion(version, "3.1")) return Declared{Flavor::OpenApi31, version};
    return Declared{Flavor::Unsupported, version};
  }
  // Reached only when "openapi" is missing or is not a string or number; otherwise "openapi"
  // decides the result.
  const Json* swagger = field(value, "swagger");
  if (swagger == nullptr || !(swagger->is_string() || swagger->is_number())) return std::nullopt;
  // A YAML description that leaves 2.0 unquoted gives a number.
  if ((swagger->is_string() && swagger->get<std::string>() == "2.0") ||
      (swagger->is_number() && swagger->get<double>() == 2.0)) {
    return Declared{Flavor::Swagger2, "2.0"};
  }
  // Any other swagger value is Unsupported and carries its text for the message.
  return Declared{Flavor::Unsupported, scalarText(*swagger)};
}

}  // namespace qd::openapi
