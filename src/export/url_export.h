#pragma once

#include <string>
#include <vector>

#include "db/documents/key_value.h"
#include "lib/json.h"

namespace qd {

// Postman's URL object for the URL bar's text. The parts are cut from the text itself (Postman
// tools that read "host"/"path" rather than "raw" must see the same address); "query" and
// "variable" come from the document's tables over the stored rows of storedUrl, which may be
// nullptr or a non-object (a URL stored as plain text). Keys of storedUrl this does not write come
// back after the modelled ones in their stored order.
Json exportUrl(const std::string& url, const std::vector<KeyValue>& params,
               const std::vector<KeyValue>& pathVariables, const Json* storedUrl);

// The pieces of an URL text as Postman splits them; exposed for tests.
struct UrlParts {
  std::string protocol;
  bool hasProtocol = false;
  std::string host;
  bool hasPort = false;
  std::string port;
  bool hasPath = false;
  std::string path;  // after the first "/" of the authority
  std::string hash;
};
UrlParts splitUrl(const std::string& url);

}  // namespace qd
