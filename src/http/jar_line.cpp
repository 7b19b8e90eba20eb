/*
 * Converts Cookie values to and from libcurl's cookie-file lines, one line at a time or in lists.
 * Parsing splits off the first six tab-separated fields and leaves the rest of the line as the
 * value; the flags accept "true" in any case and the expiry is read strictly.
 */
#include "http/jar_line.h"

#include <curl/curl.h>

#include <charconv>
#include <cstdint>

namespace qd {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

bool isTrueWord(std::string_view field) {
  // Only "true" in any mix of cases counts; "1", "yes" or any other text reads as false.
  if (field.size() != 4) return false;
  constexpr std::string_view word = "true";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = field[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// A signed decimal with an optional sign; anything else, or an overflow, is a session cookie.
std::int64_t readExpiry(std::string_view field) {
  // from_chars takes no leading '+', so one is stripped here; a '-' right after it would otherwise
  // parse, so "+100" reads 100 while "+-5" reads 0.
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && field.front() == '-') return 0;
  }
  if (field.empty()) return 0;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Trailing bytes such as "12x", or a value past int64, give 0.
  if (error != std::errc() || end != field.data() + field.size()) return 0;
  return value;
}

}  // namespace

std::string formatJarLine(const Cookie& cookie) {
  std::string line;
  line.reserve(cookie.domain.size() + cookie.path.size() + cookie.name.size() +
               cookie.value.size() + 48);
  if (cookie.httpOnly) line += kHttpOnlyPrefix;
  line += cookie.domain;
  line += '\t';
  line += cookie.includeSubdomains ? "TRUE" : "FALSE";
  line += '\t';
  line += cookie.path;
  line += '\t';
  line += cookie.secure ? "TRUE" : "FALSE";
  line += '\t';
  line += std::to_string(cookie.expires);
  line += '\t';
  line += cookie.name;
  line += '\t';
  line += cookie.value;
  return line;
}

std::optional<Cookie> parseJarLine(std::string_view line) {
  Cookie cookie;
  if (line.size() >= 10 && line.starts_with(kHttpOnlyPrefix)) {
    cookie.httpOnly = true;
    line.remove_prefix(kHttpOnlyPrefix.size());
  } else if (line.starts_with('#')) {
    return std::nullopt;
  }

  std::string_view fields[7];
  std::size_t count = 0;
  // At most six tabs are split, so count stops at 6 and fields[6] holds whatever is left, tabs
  // included.
  while (count < 6) {
    auto tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    fields[count++] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  if (count < 6) return std::nullopt;
  fields[6] = line;  // the value keeps any further tabs

  if (fields[0].empty() || fields[5].empty()) return std::nullopt;
  cookie.domain = fields[0];
  cookie.includeSubdomains = isTrueWord(fields[1]);
  cookie.path = fields[2];
  cookie.secure = isTrueWord(fields[3]);
  cookie.expires = readExpiry(fields[4]);
  cookie.name = fields[5];
  cookie.value = fields[6];
  return cookie;
}

std::vector<Cookie> parseJarLines(const std::vector<std::string>& lines) {
  std::vector<Cookie> cookies;
  for (const std::string& line : lines) {
    if (auto cookie = parseJarLine(line)) cookies.push_back(std::move(*cookie));
  }
  return cookies;
}

std::vector<Cookie> parseJarLines(const curl_slist* lines) {
  std::vector<Cookie> cookies;
  for (const curl_slist* node = lines; node != nullptr; node = node->next) {
    // Nodes with no text are skipped.
    if (node->data == nullptr) continue;
    if (auto cookie = parseJarLine(node->data)) cookies.push_back(std::move(*cookie));
  }
  return cookies;
}

std::vector<std::string> formatJarLines(const std::vector<Cookie>& cookies) {
  std::vector<std::string> lines;
  lines.reserve(cookies.size());
  for (const Cookie& cookie : cookies) lines.push_back(formatJarLine(cookie));
  return lines;
}

}  // namespace qd
