#pragma once

#include <string>
#include <string_view>

namespace qd {

// The standard reason phrase of a status code; empty for codes without one.
std::string_view reasonPhrase(long code);

// "1.1" from "HTTP/1.1 200 OK", "2" from "HTTP/2 200".
std::string httpVersionOf(std::string_view statusLine);

// The status line's own reason phrase, or the standard one when the line has none (HTTP/2).
std::string statusTextOf(std::string_view statusLine, long code);

}  // namespace qd
