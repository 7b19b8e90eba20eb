/*
 * Rebuilds Postman's URL object from the URL text. splitUrl cuts off the hash and the query, then
 * the protocol, the authority and the path. splitAuthority decides whether the last colon in the
 * authority separates a port. exportUrl turns those parts into host and path arrays and writes the
 * query and variable rows from the document's tables over the stored rows. It then copies back the
 * stored keys it does not write itself.
 */
#include "export/url_export.h"

#include <string_view>

#include "export/row_export.h"

namespace qd {

namespace {

bool endsWithBraces(std::string_view text) {
  return text.ends_with("}}");
}

// The result always has at least one element: "" gives [""], and "a." gives ["a",""].
Json splitAt(std::string_view text, char separator) {
  Json out = Json::array();
  std::size_t start = 0;
  while (true) {
    std::size_t next = text.find(separator, start);
    if (next == std::string_view::npos) {
      out.push_back(std::string(text.substr(start)));
      return out;
    }
    out.push_back(std::string(text.substr(start, next - start)));
    start = next + 1;
  }
}

// A colon inside a {{variable}} name is not a port separator, but "{{host}}:{{port}}" is.
void splitAuthority(std::string_view authority, UrlParts& parts) {
  // Only a colon after any "]" can start a port, so an IPv6 literal such as "[::1]" stays whole as
  // the host.
  std::size_t bracket = authority.rfind(']');
  std::size_t colon = authority.rfind(':');
  bool colonAfterBracket =
      colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
  if (!colonAfterBracket) {
    parts.host = authority;
    return;
  }
  std::string_view before = authority.substr(0, colon);
  std::string_view fromColon = authority.substr(colon);
  bool portFound;
  // For example, in "{{host}}:{{port}}" the text before the colon ends with "}}", so a port is
  // found. In "{{a:b}}" the tail ":b}}" contains "}}" and "{{a" does not end with it, so the whole
  // text stays the host. In "host:80" the port is "80".
  if (colon > 0) {
    portFound = fromColon.find("}}") == std::string_view::npos || endsWithBraces(before);
  } else {
    // With a leading colon, as in ":80", a port is found only when there is no "}}" anywhere, and
    // the host is then empty.
    portFound = authority.find("}}") == std::string_view::npos;
  }
  if (!portFound) {
    parts.host = authority;
    return;
  }
  parts.host = before;
  parts.hasPort = true;
  parts.port = authority.substr(colon + 1);
}

}  // namespace

UrlParts splitUrl(const std::string& url) {
  UrlParts parts;
  std::string_view rest = url;
  // The hash is cut before the query, so a "?" after "#" belongs to the hash. The query text is
  // discarded because the query rows come from the params table.
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    parts.hash = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (std::size_t query = rest.find('?'); query != std::string_view::npos) {
    rest = rest.substr(0, query);
  }
  if (std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
    if (rest.substr(0, scheme).find('/') == std::string_view::npos) {
      parts.hasProtocol = true;
      parts.protocol = rest.substr(0, scheme);
      rest = rest.substr(scheme + 3);
    }
  }
  std::string_view authority = rest;
  if (std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
    authority = rest.substr(0, slash);
    parts.hasPath = true;
    parts.path = rest.substr(slash + 1);
  }
  splitAuthority(authority, parts);
  return parts;
}

Json exportUrl(const std::string& url, const std::vector<KeyValue>& params,
               const std::vector<KeyValue>& pathVariables, const Json* storedUrl) {
  const Json* stored = storedUrl != nullptr && storedUrl->is_object() ? storedUrl : nullptr;
  const Json* storedQuery = nullptr;
  const Json* storedVariables = nullptr;
  if (stored != nullptr) {
    if (auto it = stored->find("query"); it != stored->end()) storedQuery = &*it;
    if (auto it = stored->find("variable"); it != stored->end()) storedVariables = &*it;
  }

  UrlParts parts = splitUrl(url);
  Json out = Json::object();
  out["raw"] = url;
  if (parts.hasProtocol) out["protocol"] = parts.protocol;
  // An empty host, as in "/v1", leaves out "host" entirely.
  if (!parts.host.empty()) out["host"] = splitAt(parts.host, '.');
  if (parts.hasPort) out["port"] = parts.port;
  if (parts.hasPath) out["path"] = splitAt(parts.path, '/');
  // An empty params table leaves out "query", and the stored query rows are not copied back
  // either, because the loop below skips that key.
  if (!params.empty()) {
    Json query = Json::array();
    for (std::size_t i = 0; i < params.size(); ++i) {
      query.push_back(exportRow(params[i], storedQuery, i));
    }
    out["query"] = std::move(query);
  }
  if (!pathVariables.empty()) {
    Json variables = Json::array();
    for (std::size_t i = 0; i < pathVariables.size(); ++i) {
      variables.push_back(exportPathVariable(pathVariables[i], storedVariables, i));
    }
    out["variable"] = std::move(variables);
  }
  if (!parts.hash.empty()) out["hash"] = parts.hash;

  if (stored != nullptr) {
    // Keys this function writes are skipped even when this pass left them out, for example an
    // empty host or no hash, so a stale stored part never comes back.
    for (const auto& [key, value] : stored->items()) {
      if (key == "raw" || key == "protocol" || key == "host" || key == "port" || key == "path" ||
          key == "query" || key == "variable" || key == "hash") {
        continue;
      }
      out[key] = value;
    }
  }
  return out;
}

}  // namespace qd
