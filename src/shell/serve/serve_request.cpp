/*
 * Reads header and query values out of a ServeRequest and builds plain-text answers. Query names
 * and values are percent-decoded before use.
 */
#include "shell/serve/serve_request.h"

namespace qd {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Names are matched exactly, so the caller must pass the lower-case form the reader stores. With
// repeated headers, the first one wins.
std::string ServeRequest::header(std::string_view lowerName) const {
  for (const auto& [name, value] : headers) {
    if (name == lowerName) return value;
  }
  return {};
}

std::string ServeRequest::queryValue(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    std::size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    std::size_t eq = pair.find('=');
    // Names are decoded before comparing. For query "x=1&token=ab%2Bc", the value for token is
    // "ab+c", and a name with no '=' yields an empty string.
    if (percentDecoded(pair.substr(0, eq)) != name) continue;
    return eq == std::string_view::npos ? std::string() : percentDecoded(pair.substr(eq + 1));
  }
  return {};
}

ServeResponse ServeResponse::text(int status, std::string body) {
  ServeResponse response;
  response.status = status;
  response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  response.body = std::move(body);
  return response;
}

}  // namespace qd
