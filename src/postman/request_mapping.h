#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/documents/request_data.h"
#include "lib/json.h"
#include "postman/import_context.h"

namespace qd::postman {

// Builds the request document of one Postman request element (the object holding "request").
// fileReferences grows by the paths the body refers to, reported once per collection.
RequestData mapRequest(ImportContext& ctx, const Json& element, std::string_view location,
                       std::uint64_t& fileReferences);

// Rows of the query string of a URL text, nothing decoded.
std::vector<KeyValue> parseQuery(std::string_view url);
// Appends a row for each ":name" path segment not present yet.
void addPathVariables(std::string_view url, std::vector<KeyValue>& pathVariables);

}  // namespace qd::postman
