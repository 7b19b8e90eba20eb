#pragma once

#include <string>
#include <string_view>

#include "lib/json.h"
#include "openapi/openapi_document.h"
#include "openapi/ref_resolver.h"
#include "openapi/security_mapping.h"

namespace qd::openapi {

// What every operation of one description shares.
struct DescriptionRun {
  const Json& document;
  Flavor flavor;
  RefResolver& refs;
  SecurityMapping& security;
};

struct OperationSite {
  std::string path;       // the path template as written
  std::string method;     // the path item's key, lower case
  const Json* pathItem;   // references followed
  const Json* operation;  // references followed
  std::string urlPrefix;  // "{{baseUrl}}", or the URL of the operation's own server
  std::string name;
  std::string location;
};

// summary, else operationId, else "METHOD path".
std::string operationName(const Json& operation, std::string_view method, std::string_view path);

// The Postman request element of one operation.
Json requestElement(DescriptionRun& run, const OperationSite& site);

// The URL of a server object with its variables replaced by their defaults, without a trailing
// slash (paths bring their own).
std::string serverUrl(const Json& server);

}  // namespace qd::openapi
