#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/shared_bytes.h"

namespace qd {

// One request as the serve face received it.
struct ServeRequest {
  std::string method;                                        // "GET", "POST", ...
  std::string path;                                          // the target up to any '?', as sent
  std::string query;                                         // after the '?', without it
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The first value of a header (name in lower case); empty when absent.
  std::string header(std::string_view lowerName) const;
  // The first value of a query parameter, percent-decoded; empty when absent.
  std::string queryValue(std::string_view name) const;
};

// One answer. A body that lives as long as the program (an embedded asset), or that is shared
// with whoever made it (a command's byte result), is sent from where it is rather than copied.
struct ServeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string_view staticBody;
  SharedBytes sharedBody;

  static ServeResponse text(int status, std::string body);
};

}  // namespace qd
