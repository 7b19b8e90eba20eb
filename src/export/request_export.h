#pragma once

#include <string>

#include "db/documents/request_data.h"
#include "lib/json.h"

namespace qd {

// One Postman request item: the stored item object (or an empty one) with everything the user can
// edit replaced from the document. Keys the workspace does not model (events, saved responses,
// request settings it does not use) stay as stored.
Json exportRequestItem(Json item, const std::string& name, const RequestData& request);

// Postman's body object for the document's body over the stored one; nothing for mode "none" and
// modes Postman does not know.
std::optional<Json> exportBody(const Body& body, const Json* storedBody);

}  // namespace qd
