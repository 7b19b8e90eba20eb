#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qd {

// The charset parameter of a Content-Type value, unquoted and lower-cased; nullopt when absent.
std::optional<std::string> charsetOf(std::string_view contentType);

// How the page should show a body: "empty", "json", "xml", "image", "html", "text" or "binary".
// Decided by the media type, and by the first bytes when the media type says nothing useful.
std::string bodyKindOf(std::string_view contentType, std::string_view body);

}  // namespace qd
