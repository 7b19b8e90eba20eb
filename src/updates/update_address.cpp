/*
 * Checks update addresses with libcurl's URL parser. A parse with no flags accepts only absolute
 * URLs that name a scheme. One function returns the parser's error text; the other also reads back
 * the scheme and compares it with "https".
 */
#include "updates/update_address.h"

#include <curl/curl.h>

#include <memory>

namespace qd {

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// The parsed URL, or the parser's code.
CURLUcode parse(const std::string& address, UrlHandle& out) {
  out.reset(curl_url());
  // curl_url() returns null when it cannot allocate a handle.
  if (!out) return CURLUE_OUT_OF_MEMORY;
  return curl_url_set(out.get(), CURLUPART_URL, address.c_str(), 0);
}

}  // namespace

std::optional<std::string> updateAddressProblem(const std::string& address) {
  UrlHandle url;
  CURLUcode code = parse(address, url);
  if (code == CURLUE_OK) return std::nullopt;
  return std::string(curl_url_strerror(code));
}

bool isHttpsAddress(const std::string& address) {
  UrlHandle url;
  if (parse(address, url) != CURLUE_OK) return false;
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
  // The parser lower-cases the scheme.
  bool https = std::string(scheme) == "https";
  // The scheme string is allocated by curl_url_get and must be released with curl_free.
  curl_free(scheme);
  return https;
}

}  // namespace qd
