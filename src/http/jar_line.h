#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/cookie.h"

struct curl_slist;

namespace qd {

// libcurl's cookie-file line: "#HttpOnly_" + domain for HttpOnly cookies, then TAB-separated
// includeSubdomains, path, secure, expires, name, value (the value may itself hold tabs).
std::string formatJarLine(const Cookie& cookie);

// The inverse of formatJarLine, lenient the way libcurl's own reader is: nullopt for comments,
// lines with fewer than seven fields, an empty domain or an empty name. A garbled expiry reads as
// 0 (session) rather than dropping the cookie.
std::optional<Cookie> parseJarLine(std::string_view line);

// Every line that is a cookie, in order; the others are skipped.
std::vector<Cookie> parseJarLines(const std::vector<std::string>& lines);
// The same for the list CURLINFO_COOKIELIST hands back (nullptr gives an empty list).
std::vector<Cookie> parseJarLines(const curl_slist* lines);

std::vector<std::string> formatJarLines(const std::vector<Cookie>& cookies);

}  // namespace qd
