#pragma once

#include <optional>
#include <string>

namespace qd {

// Nothing when the text is a valid absolute URL; otherwise the URL parser's description.
std::optional<std::string> updateAddressProblem(const std::string& address);

// True only for a valid absolute URL whose scheme is https.
bool isHttpsAddress(const std::string& address);

}  // namespace qd
