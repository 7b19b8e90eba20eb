/*
 * Converts a HAR capture into a Postman v2.1 collection with one request item per entry.
 * convertCapture walks log.entries and names each request by its upper-cased method and URL path.
 * It builds headers with headersOf and the body with bodyOf, and bodyOf may change that header
 * list: it drops Content-Type for multipart and adds it for raw text. Problems are appended to the
 * conversion's notes, located by the collection name and request name joined by the separator.
 * Responses are never converted, only reported once as dropped.
 */
#include "har/har_collection.h"

#include <algorithm>
#include <vector>

#include "har/har_messages.h"
#include "lib/json_access.h"

namespace qd::har {

namespace {

// Joins the collection name and the request name in the location of a note.
constexpr std::string_view kSeparator = " \u203A ";

// Folds ASCII only; bytes outside A-Z, including UTF-8 sequences, pass through unchanged.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

std::string textField(const Json& object, std::string_view key) {
  const Json* value = field(object, key);
  return value != nullptr ? scalarText(*value) : std::string();
}

// The path of a URL, "/" when it has none: what names the request.
std::string pathOf(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  auto scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
    auto slash = url.find('/');
    return slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  }
  return url.empty() ? "/" : std::string(url);
}

// Headers the client makes itself on every send: pseudo-headers of HTTP/2 and 3 and the two that
// follow from the URL and the body.
bool isDroppedHeader(const std::string& name) {
  // Pseudo-headers are the names starting with ':', such as ":authority".
  if (!name.empty() && name.front() == ':') return true;
  std::string lower = lowered(name);
  return lower == "content-length" || lower == "host";
}

Json headersOf(const Json& request) {
  Json out = Json::array();
  // Cookie header values gather here and are emitted as one header after all the others.
  std::string cookieHeader;
  if (const Json* headers = arrayField(&request, "headers")) {
    for (const auto& header : *headers) {
      std::string name = textField(header, "name");
      if (name.empty() || isDroppedHeader(name)) continue;
      std::string value = textField(header, "value");
      // HTTP/2 browsers send one cookie header per cookie; the request keeps one.
      if (lowered(name) == "cookie") {
        if (!cookieHeader.empty()) cookieHeader += "; ";
        cookieHeader += value;
        continue;
      }
      out.push_back(Json{{"key", name}, {"value", value}});
    }
  }
  // The cookies array is read only when no cookie header was seen, so the same cookies are not
  // sent twice.
  if (cookieHeader.empty()) {
    if (const Json* cookies = arrayField(&request, "cookies")) {
      for (const auto& cookie : *cookies) {
        std::string name = textField(cookie, "name");
        if (name.empty()) continue;
        if (!cookieHeader.empty()) cookieHeader += "; ";
        cookieHeader += name + "=" + textField(cookie, "value");
      }
    }
  }
  if (!cookieHeader.empty()) out.push_back(Json{{"key", "Cookie"}, {"value", cookieHeader}});
  return out;
}

bool hasHeader(const Json& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const Json& header) {
    // This relies on every entry having a string "key", which headersOf and bodyOf always write.
    return lowered(header["key"].get_ref<const std::string&>()) == name;
  });
}

// The checks run in order, so "application/xhtml+xml" gives "xml", because xml is checked before
// html.
std::string languageOf(std::string_view mime) {
  std::string lower = lowered(mime);
  if (lower.find("json") != std::string::npos) return "json";
  if (lower.find("xml") != std::string::npos) return "xml";
  if (lower.find("html") != std::string::npos) return "html";
  if (lower.find("javascript") != std::string::npos) return "javascript";
  return "text";
}

Json bodyOf(const Json& postData, Json& headers, std::vector<ConversionNote>& notes,
            const std::string& location) {
  std::string mime = textField(postData, "mimeType");
  const Json* params = arrayField(&postData, "params");
  // Params take precedence over the text; an empty params array falls through to the text.
  if (params != nullptr && !params->empty()) {
    bool multipart = lowered(mime).find("multipart/form-data") != std::string::npos;
    Json rows = Json::array();
    for (const auto& param : *params) {
      std::string key = textField(param, "name");
      // A multipart param with a fileName becomes a file row with an empty src list plus a note,
      // because the file itself is not carried over.
      if (multipart && field(param, "fileName") != nullptr) {
        notes.push_back({location, msg::kFileField, "name", key});
        rows.push_back(Json{{"key", key}, {"type", "file"}, {"src", Json::array()}});
        continue;
      }
      Json r{{"key", key}, {"value", textField(param, "value")}};
      // Only multipart rows carry a type and a contentType; URL-encoded rows hold just key and
      // value.
      if (multipart) {
        r["type"] = "text";
        if (const std::string* type = stringField(param, "contentType")) r["contentType"] = *type;
      }
      rows.push_back(std::move(r));
    }
    // The boundary of the captured request does not fit the parts sent again.
    if (multipart) {
      headers.erase(std::remove_if(headers.begin(), headers.end(),
                                   [](const Json& h) {
                                     return lowered(h["key"].get_ref<const std::string&>()) ==
                                            "content-type";
                                   }),
                    headers.end());
      return Json{{"mode", "formdata"}, {"formdata", std::move(rows)}};
    }
    // Params that are not multipart are treated as URL-encoded, whatever the mime type says.
    return Json{{"mode", "urlencoded"}, {"urlencoded", std::move(rows)}};
  }
  const std::string* text = stringField(postData, "text");
  // With no text, or with empty text and no mime type, there is no body: the result is a null
  // Json, which convertCapture leaves out.
  if (text == nullptr || (text->empty() && mime.empty())) return Json();
  // isDroppedHeader keeps Content-Type, so one is added from the mime type only when the headers
  // do not already carry it.
  if (!mime.empty() && !hasHeader(headers, "content-type")) {
    headers.push_back(Json{{"key", "Content-Type"}, {"value", mime}});
  }
  return Json{{"mode", "raw"},
              {"raw", *text},
              {"options", Json{{"raw", Json{{"language", languageOf(mime)}}}}}};
}

}  // namespace

bool isCapture(const Json& value) {
  return field(objectField(&value, "log"), "entries") != nullptr;
}

Conversion convertCapture(const Json& capture, const std::string& name) {
  const Json* entries = arrayField(objectField(&capture, "log"), "entries");
  // Fails when entries is missing or is not an array, whereas isCapture accepts "entries" of any
  // type.
  if (entries == nullptr) return ConversionFailure{msg::kEntriesNotList, {}, {}};
  ConvertedCollection out;
  out.schemaLabel = "HAR";
  Json items = Json::array();
  bool responses = false;
  for (const auto& entry : *entries) {
    const Json* request = objectField(&entry, "request");
    // An entry without a request object is skipped, with a note located at the collection name
    // only.
    if (request == nullptr) {
      out.notes.push_back({name, msg::kEntryWithoutRequest, {}, {}});
      continue;
    }
    // A single response anywhere is enough for the one note added after the loop.
    if (field(entry, "response") != nullptr) responses = true;
    std::string method = textField(*request, "method");
    std::transform(method.begin(), method.end(), method.begin(), [](char c) {
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    // The method is upper-cased in ASCII, and a missing method becomes GET.
    if (method.empty()) method = "GET";
    std::string url = textField(*request, "url");
    std::string requestName = method + " " + pathOf(url);
    std::string location = name + std::string(kSeparator) + requestName;
    Json headers = headersOf(*request);
    Json body;
    if (const Json* postData = objectField(request, "postData")) {
      body = bodyOf(*postData, headers, out.notes, location);
    }
    // The URL is written as a plain string and no URL object is built here.
    Json postmanRequest{{"method", method}, {"header", std::move(headers)}, {"url", url}};
    if (!body.is_null()) postmanRequest["body"] = std::move(body);
    items.push_back(Json{{"name", requestName}, {"request", std::move(postmanRequest)}});
  }
  if (responses) out.notes.push_back({name, msg::kResponsesDropped, {}, {}});
  Json info{{"name", name},
            {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}};
  out.collection = Json{{"info", std::move(info)}, {"item", std::move(items)}};
  return out;
}

}  // namespace qd::har
