#pragma once

#include <string>
#include <string_view>

namespace qd {

// What a request to the serve face shows about itself; all header values as received.
struct RequestFacts {
  std::string method;
  std::string path;
  std::string host;         // Host header
  std::string origin;       // Origin header, empty when absent
  std::string tokenHeader;  // X-Quenderby-Token
  std::string cookie;       // Cookie header
  std::string queryToken;   // ?token= on the document load
};

// The serve face answers only its own page on loopback: the right Host (no DNS rebinding), the
// session token on every request, and for POST an Origin of that same host (no cross-site calls).
class RequestGuard {
 public:
  RequestGuard(std::string token, int port);

  bool allows(const RequestFacts& facts) const;
  // The token arrived in the query of a document load: answer with the cookie and a redirect
  // that drops it from the address bar.
  bool isTokenLanding(const RequestFacts& facts) const;
  std::string sessionCookie() const;

  static constexpr const char* kCookieName = "qd_token";

 private:
  bool hostAllowed(std::string_view host) const;
  bool tokenMatches(std::string_view candidate) const;
  static std::string cookieValue(std::string_view header, std::string_view name);

  std::string token_;
  std::string hostIp_;
  std::string hostName_;
};

}  // namespace qd
