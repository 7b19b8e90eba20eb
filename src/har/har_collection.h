#pragma once

#include <string>

#include "lib/converted_collection.h"
#include "lib/json.h"

namespace qd::har {

// Whether value is a HAR capture: an object whose "log" holds "entries".
bool isCapture(const Json& value);

// One collection named name with a request per entry, in the capture's order.
Conversion convertCapture(const Json& capture, const std::string& name);

}  // namespace qd::har
