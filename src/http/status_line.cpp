/*
 * Derives the version and reason text shown with a response's status. The version is the status
 * line's first word without its HTTP/ prefix. The reason is the line's own words after the code,
 * or a phrase from a fixed table keyed by code when the line gives none.
 */
#include "http/status_line.h"

#include <array>
#include <utility>

#include "lib/text.h"

namespace qd {

namespace {

// Scanned linearly by reasonPhrase; a code missing here, such as 499, has no phrase.
constexpr std::array<std::pair<long, std::string_view>, 47> kReasons{{
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {418, "I'm a teapot"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
}};

}  // namespace

std::string_view reasonPhrase(long code) {
  for (const auto& [c, text] : kReasons) {
    if (c == code) return text;
  }
  // An empty view, which statusTextOf turns into an empty string.
  return {};
}

std::string httpVersionOf(std::string_view statusLine) {
  // Without a space the whole line is the first word; the prefix is removed only when present, so
  // "XYZ/1 200" yields "XYZ/1".
  std::string_view first = statusLine.substr(0, statusLine.find(' '));
  if (first.substr(0, 5) == "HTTP/") first.remove_prefix(5);
  return std::string(first);
}

std::string statusTextOf(std::string_view statusLine, long code) {
  // At most three pieces split at spaces: version, code, and the rest as the reason.
  std::string_view reason;
  // "HTTP/1.1 404 Not Found" gives "Not Found"; "HTTP/2 404" has no second space, so the table
  // supplies the reason.
  std::size_t first = statusLine.find(' ');
  if (first != std::string_view::npos) {
    std::size_t second = statusLine.find(' ', first + 1);
    if (second != std::string_view::npos) reason = trimAscii(statusLine.substr(second + 1));
  }
  // Only spaces after the code trim to empty and also fall back to the table.
  if (!reason.empty()) return std::string(reason);
  return std::string(reasonPhrase(code));
}

}  // namespace qd
