/*
 * Decides whether a request to the loopback page may be answered. Its Host must name this port, it
 * must carry the session token in a header, a cookie or a landing query, and a POST must come from
 * the same origin. The token is compared in constant time, and sessionCookie() carries it on later
 * requests.
 */
#include "shell/serve/request_guard.h"

#include <openssl/crypto.h>

namespace qd {

RequestGuard::RequestGuard(std::string token, int port)
    : token_(std::move(token)),
      hostIp_("127.0.0.1:" + std::to_string(port)),
      hostName_("localhost:" + std::to_string(port)) {}

bool RequestGuard::hostAllowed(std::string_view host) const {
  return host == hostIp_ || host == hostName_;
}

// Sizes are compared first, so CRYPTO_memcmp never reads past the candidate, and its time does not
// depend on where the bytes differ.
bool RequestGuard::tokenMatches(std::string_view candidate) const {
  return candidate.size() == token_.size() &&
         CRYPTO_memcmp(candidate.data(), token_.data(), token_.size()) == 0;
}

// Splits on ';' and skips leading spaces, so for "a=1; qd_token=abc" and name qd_token this
// returns "abc". The first matching pair wins.
std::string RequestGuard::cookieValue(std::string_view header, std::string_view name) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string_view::npos) end = header.size();
    std::string_view part = header.substr(pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.size() > name.size() && part.substr(0, name.size()) == name &&
        part[name.size()] == '=') {
      return std::string(part.substr(name.size() + 1));
    }
    pos = end + 1;
  }
  return {};
}

bool RequestGuard::isTokenLanding(const RequestFacts& facts) const {
  return facts.method == "GET" && (facts.path == "/" || facts.path == "/index.html") &&
         !facts.queryToken.empty();
}

bool RequestGuard::allows(const RequestFacts& facts) const {
  if (!hostAllowed(facts.host)) return false;
  bool tokenOk = tokenMatches(facts.tokenHeader) ||
                 tokenMatches(cookieValue(facts.cookie, kCookieName)) ||
                 (isTokenLanding(facts) && tokenMatches(facts.queryToken));
  if (!tokenOk) return false;
  if (facts.method == "POST" && facts.origin != "http://" + facts.host) return false;
  return true;
}

std::string RequestGuard::sessionCookie() const {
  return std::string(kCookieName) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace qd
