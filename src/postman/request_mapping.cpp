/*
 * Builds one request document from a Postman request element. mapRequest drives the work: it takes
 * the request either as a bare URL string or as an object, and for an object maps the method, URL
 * with its query rows and path variables, headers, body, auth and description. After that, for
 * both shapes, it falls back to the element's description, adds path variables found in the URL
 * text, and maps event scripts, protocol settings and saved examples. Headers are mapped before
 * the body because the raw body's language may come from the Content-Type header. Warnings and
 * unsupported features go to the ImportContext under the given location, and paths the body refers
 * to raise the caller's fileReferences counter.
 */
#include "postman/request_mapping.h"

#include <algorithm>

#include "postman/import_messages.h"
#include "postman/postman_mapping.h"
#include "postman/text_rules.h"
#include "postman/value_rules.h"

namespace qd::postman {

namespace {

// Only a JSON boolean true counts; the string "true" or the number 1 do not.
bool isTrue(const Json* v) {
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

// Only ASCII letters change, so the bytes of multibyte UTF-8 characters are left as they are.
char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiLower(x) == asciiLower(y);
         });
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// What mapUrl gives back; mapRequest moves each field into the request document.
struct UrlParts {
  std::string url;
  std::vector<KeyValue> params;
  std::vector<KeyValue> pathVariables;
};

std::string rebuildUrl(const Json& url, const std::vector<KeyValue>& query) {
  std::string out;
  if (auto protocol = trimmedName(member(url, "protocol"))) out += *protocol + "://";
  if (const Json* host = member(url, "host")) {
    if (host->is_array()) {
      bool first = true;
      for (const auto& part : *host) {
        if (!first) out += '.';
        first = false;
        out += textOf(&part);
      }
    } else {
      out += textOf(host);
    }
  }
  if (auto port = trimmedName(member(url, "port"))) out += ":" + *port;
  if (const Json* path = member(url, "path")) {
    if (const auto* text = stringOf(path)) {
      // A string path gets a leading slash only when it lacks one, so "v1/x" and "/v1/x" both give
      // "/v1/x", and an empty path gives "/".
      if (text->empty() || text->front() != '/') out += '/';
      out += *text;
    } else if (path->is_array()) {
      for (const auto& segment : *path) {
        out += '/';
        // An object segment contributes its "value" member; any other segment is turned into text.
        out += segment.is_object() ? textOf(member(segment, "value")) : textOf(&segment);
      }
    }
  }
  std::string queryText;
  for (const auto& row : query) {
    // Disabled rows are left out of the text but still kept as params by mapUrl. A row with an
    // empty value is written as the bare key, "flag" rather than "flag=".
    if (!row.enabled) continue;
    if (!queryText.empty()) queryText += '&';
    queryText += row.key;
    if (!row.value.empty()) queryText += "=" + row.value;
  }
  if (!queryText.empty()) out += "?" + queryText;
  if (auto hash = trimmedName(member(url, "hash"))) out += "#" + *hash;
  return out;
}

// The raw text is preferred over a rebuilt URL. When the object has a "query" array its rows
// become the params even if the raw text's query differs, which keeps disabled rows; otherwise the
// query is parsed from the URL text.
UrlParts mapUrl(const Json* url) {
  UrlParts out;
  if (url == nullptr) return out;
  if (const auto* text = stringOf(url)) {
    out.url = *text;
    out.params = parseQuery(out.url);
    return out;
  }
  if (!url->is_object()) return out;
  const Json* query = member(*url, "query");
  bool hasQuery = query != nullptr && query->is_array();
  std::vector<KeyValue> queryRows = hasQuery ? mapKeyValues(query) : std::vector<KeyValue>{};
  if (const auto* raw = stringOf(member(*url, "raw"))) {
    out.url = *raw;
  } else {
    out.url = rebuildUrl(*url, queryRows);
  }
  out.params = hasQuery ? std::move(queryRows) : parseQuery(out.url);
  if (const Json* variables = member(*url, "variable"); variables && variables->is_array()) {
    for (const auto& element : *variables) {
      if (!element.is_object()) continue;
      KeyValue row;
      auto key = trimmedName(member(element, "key"));
      // As with collection variables, "id" stands in for a blank key, and a row with neither is
      // kept with an empty key.
      if (!key) key = trimmedName(member(element, "id"));
      row.key = key.value_or("");
      row.value = textOf(member(element, "value"));
      row.description = descriptionText(member(element, "description"));
      out.pathVariables.push_back(std::move(row));
    }
  }
  return out;
}

// Reads the string form of headers, one "Key: Value" per line, ending in LF or CRLF. Only the
// first colon splits, so "Host: a:8080" gives key "Host" and value "a:8080"; a line without a
// colon gives a key and an empty value.
std::vector<KeyValue> headerLines(std::string_view text) {
  std::vector<KeyValue> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The rest of the text is taken before the empty-line check, so the loop moves past blank
    // lines; with no newline left, the remainder is the last line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimUnicode(line);
    if (line.empty()) continue;
    KeyValue row;
    // A line starting with "//" becomes a disabled row; the slashes are dropped before the key is
    // read.
    if (line.substr(0, 2) == "//") {
      row.enabled = false;
      line = trimUnicode(line.substr(2));
    }
    auto colon = line.find(':');
    row.key = std::string(trimUnicode(line.substr(0, colon)));
    if (colon != std::string_view::npos)
      row.value = std::string(trimUnicode(line.substr(colon + 1)));
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<KeyValue> mapHeaders(const Json* header) {
  if (header == nullptr) return {};
  if (header->is_array()) return mapKeyValues(header);
  if (const auto* text = stringOf(header)) return headerLines(*text);
  return {};
}

// A known options.raw.language wins. Otherwise the first enabled Content-Type header decides by
// substring, tested in the order json, xml, html, javascript, so "application/problem+json" gives
// json and "application/xhtml+xml" gives xml. Any other value, or no such header, gives text.
std::string rawLanguage(const Json& body, const std::vector<KeyValue>& headers) {
  static constexpr std::string_view kLanguages[] = {"xml", "javascript", "json", "text", "html"};
  if (const auto* language = stringOf(member(member(member(body, "options"), "raw"), "language"))) {
    for (auto known : kLanguages) {
      if (*language == known) return *language;
    }
  }
  for (const auto& header : headers) {
    if (!header.enabled || !equalsIgnoringAsciiCase(header.key, "content-type")) continue;
    std::string value = header.value;
    std::transform(value.begin(), value.end(), value.begin(), asciiLower);
    if (contains(value, "json")) return "json";
    if (contains(value, "xml")) return "xml";
    if (contains(value, "html")) return "html";
    if (contains(value, "javascript")) return "javascript";
    // Only the first enabled Content-Type header is looked at; later ones are never reached.
    return "text";
  }
  return "text";
}

// Raw bodies and GraphQL variables may be stored as JSON values instead of strings; those are
// pretty-printed, and null gives empty text.
std::string textOrPretty(const Json* v) {
  if (v == nullptr || v->is_null()) return {};
  if (const auto* text = stringOf(v)) return *text;
  return dumpJsonPretty(*v);
}

// A file row keeps no value, only its paths from "src", which is one non-empty string or an array
// of strings; text rows may carry src paths too. fileReferences grows by one per file row with at
// least one path, however many paths it has.
std::vector<FormField> mapFormRows(const Json* rows, std::uint64_t& fileReferences) {
  std::vector<FormField> out;
  if (rows == nullptr || !rows->is_array()) return out;
  for (const auto& element : *rows) {
    if (!element.is_object()) continue;
    FormField field;
    const auto* type = stringOf(member(element, "type"));
    bool file = type != nullptr && *type == "file";
    field.key = textOf(member(element, "key"));
    field.kind = file ? "file" : "text";
    if (!file) field.value = textOf(member(element, "value"));
    if (const Json* src = member(element, "src")) {
      // An empty src string matches neither branch, so it adds no path.
      if (const auto* path = stringOf(src); path && !path->empty()) {
        field.files.push_back(*path);
      } else if (src->is_array()) {
        for (const auto& path : *src) {
          if (path.is_string()) field.files.push_back(path.get<std::string>());
        }
      }
    }
    if (file && !field.files.empty()) ++fileReferences;
    field.enabled = !isTrue(member(element, "disabled"));
    field.contentType = textOf(member(element, "contentType"));
    field.description = descriptionText(member(element, "description"));
    out.push_back(std::move(field));
  }
  return out;
}

// The mode comes from "mode"; when that is missing or empty, a "raw" member means raw and anything
// else means none. A mode not handled below gets a warning and none of its content is mapped.
Body mapBody(ImportContext& ctx, const Json* body, const std::vector<KeyValue>& headers,
             std::string_view location, std::uint64_t& fileReferences) {
  Body out;
  if (body == nullptr || !body->is_object()) return out;
  std::string mode;
  if (const auto* text = stringOf(member(*body, "mode")); text && !text->empty()) {
    mode = *text;
  } else if (member(*body, "raw") != nullptr) {
    mode = "raw";
  } else {
    mode = "none";
  }
  if (mode == "raw") {
    out.mode = "raw";
    out.raw = textOrPretty(member(*body, "raw"));
    out.language = rawLanguage(*body, headers);
  } else if (mode == "urlencoded") {
    out.mode = "urlencoded";
    out.urlencoded = mapKeyValues(member(*body, "urlencoded"));
  } else if (mode == "formdata") {
    out.mode = "formdata";
    out.formdata = mapFormRows(member(*body, "formdata"), fileReferences);
  } else if (mode == "graphql") {
    out.mode = "graphql";
    const Json* graphql = member(*body, "graphql");
    if (const auto* query = stringOf(member(graphql, "query"))) out.graphqlQuery = *query;
    out.graphqlVariables = textOrPretty(member(graphql, "variables"));
  } else if (mode == "file") {
    out.mode = "file";
    // A file body is counted only when its src is a string.
    if (const auto* src = stringOf(member(member(*body, "file"), "src"))) {
      out.file = *src;
      ++fileReferences;
    }
  } else if (mode != "none") {
    ctx.addWarning(location, ctx.text(msg::kBodyModeUnsupported, "mode", mode));
  }
  // A disabled body is still mapped in full, then its mode is set to none with a warning, so its
  // content stays in the document.
  if (isTrue(member(*body, "disabled")) && out.mode != "none") {
    out.mode = "none";
    ctx.addWarning(location, ctx.text(msg::kBodyDisabled));
  }
  return out;
}

// ASCII letters, digits, '_' and '-' only: "id" and "user-id" qualify, "id.json" and an empty name
// do not.
bool isPathVariableName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// The four known keys set their optional flag only when the value is a boolean; a known key with
// another type leaves the flag unset without a report. All other keys are gathered and reported in
// one call.
void mapSettings(ImportContext& ctx, const Json* behaviour, RequestSettings& settings,
                 std::string_view location) {
  if (behaviour == nullptr || !behaviour->is_object()) return;
  std::vector<std::string> unknown;
  for (auto it = behaviour->begin(); it != behaviour->end(); ++it) {
    const std::string& key = it.key();
    std::optional<bool>* target = nullptr;
    if (key == "followRedirects") {
      target = &settings.followRedirects;
    } else if (key == "strictSSL") {
      target = &settings.strictSsl;
    } else if (key == "disableBodyPruning") {
      target = &settings.disableBodyPruning;
    } else if (key == "disableCookies") {
      target = &settings.disableCookies;
    }
    if (target == nullptr) {
      unknown.push_back(key);
    } else if (it.value().is_boolean()) {
      *target = it.value().get<bool>();
    }
  }
  if (!unknown.empty()) ctx.addRequestSettings(unknown, location);
}

}  // namespace

std::vector<KeyValue> parseQuery(std::string_view url) {
  std::vector<KeyValue> out;
  auto question = url.find('?');
  if (question == std::string_view::npos) return out;
  std::string_view query = url.substr(question + 1);
  query = query.substr(0, query.find('#'));
  while (true) {
    auto amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    if (!piece.empty()) {
      KeyValue row;
      auto eq = piece.find('=');
      row.key = std::string(piece.substr(0, eq));
      if (eq != std::string_view::npos) row.value = std::string(piece.substr(eq + 1));
      out.push_back(std::move(row));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

// The query, fragment and scheme are cut off and the text up to the first '/' counts as the host.
// Each ":name" segment is added once and rows already present keep their values:
// "{{base}}/users/:id/posts/:id" adds one row "id".
void addPathVariables(std::string_view url, std::vector<KeyValue>& pathVariables) {
  url = url.substr(0, url.find_first_of("?#"));
  if (auto scheme = url.find("://"); scheme != std::string_view::npos)
    url.remove_prefix(scheme + 3);
  auto slash = url.find('/');
  if (slash == std::string_view::npos) return;
  std::string_view path = url.substr(slash + 1);
  while (true) {
    auto next = path.find('/');
    std::string_view segment = path.substr(0, next);
    if (segment.size() > 1 && segment.front() == ':' && isPathVariableName(segment.substr(1))) {
      std::string_view name = segment.substr(1);
      bool present = std::any_of(pathVariables.begin(), pathVariables.end(),
                                 [&](const KeyValue& row) { return row.key == name; });
      if (!present) pathVariables.push_back(KeyValue{std::string(name), {}, true, {}});
    }
    if (next == std::string_view::npos) break;
    path.remove_prefix(next + 1);
  }
}

// A string request is only a URL: method, headers, body and auth keep their defaults, and only an
// element whose request is neither a string nor an object gets a warning.
RequestData mapRequest(ImportContext& ctx, const Json& element, std::string_view location,
                       std::uint64_t& fileReferences) {
  RequestData out;
  const Json* request = member(element, "request");
  if (const auto* url = stringOf(request)) {
    out.url = *url;
    out.params = parseQuery(out.url);
  } else if (request != nullptr && request->is_object()) {
    if (const auto* method = stringOf(member(*request, "method"))) {
      // The method is trimmed and upper-cased, so " get" becomes "GET"; a blank method leaves the
      // default.
      std::string upper(trimUnicode(*method));
      std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
      if (!upper.empty()) out.method = std::move(upper);
    }
    UrlParts url = mapUrl(member(*request, "url"));
    out.url = std::move(url.url);
    out.params = std::move(url.params);
    out.pathVariables = std::move(url.pathVariables);
    out.headers = mapHeaders(member(*request, "header"));
    out.body = mapBody(ctx, member(*request, "body"), out.headers, location, fileReferences);
    out.auth = mapAuth(ctx, member(*request, "auth"), AuthLevel::Request, location);
    out.description = descriptionText(member(*request, "description"));
  } else {
    ctx.addWarning(location, ctx.text(msg::kRequestWithoutData));
  }
  // The element's own description is used only when the request gave none.
  if (out.description.empty()) out.description = descriptionText(member(element, "description"));
  // Runs for every shape, so ":name" segments always become rows, even without a "variable" array
  // or with a string request.
  addPathVariables(out.url, out.pathVariables);
  out.scripts = mapScripts(ctx, member(element, "event"), location);
  mapSettings(ctx, member(element, "protocolProfileBehavior"), out.settings, location);
  if (const Json* responses = member(element, "response");
      responses != nullptr && responses->is_array() && !responses->empty()) {
    // The document's counter is 32 bits; more saved examples than that cannot be in a real file.
    auto n = static_cast<std::uint64_t>(responses->size());
    out.examples = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
    // The report counts the full number of examples, not the clamped one.
    ctx.addUnsupported(ctx.text(msg::kSavedExamples), n, msg::kSavedExamplesNote, location);
  }
  return out;
}

}  // namespace qd::postman
