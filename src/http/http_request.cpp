/*
 * Validates the page's JSON request object and builds an HttpRequest from it. The first problem
 * throws InvalidArgument("request", ...), with a message naming the field and where it sits. Small
 * readers treat a JSON null like a missing key and add a location suffix such as " in `body`".
 * parseBody and parseOptions build the nested parts, and normalizeMethod puts the method text in
 * canonical form.
 */
#include "http/http_request.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <limits>

#include "lib/app_error.h"
#include "lib/invalid_argument.h"
#include "lib/text.h"
#include "lib/utf8.h"

namespace qd {

namespace {

[[noreturn]] void badRequest(const std::string& detail) {
  throw InvalidArgument("request", detail);
}

// Returns a pointer into object, valid only while object lives; a missing required field throws,
// and a missing optional one gives nullptr.
const Json* member(const Json& object, const char* key, bool required, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    if (required) badRequest("missing field `" + std::string(key) + "`" + where);
    return nullptr;
  }
  return &*it;
}

std::string stringMember(const Json& object, const char* key, const std::string& where) {
  const Json* v = member(object, key, true, where);
  if (!v->is_string()) {
    badRequest("invalid type: " + std::string(jsonTypeName(*v)) + ", expected a string for `" +
               key + "`" + where);
  }
  return v->get<std::string>();
}

std::optional<std::string> optionalString(const Json& object, const char* key,
                                          const std::string& where) {
  const Json* v = member(object, key, false, where);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) {
    badRequest("invalid type: " + std::string(jsonTypeName(*v)) + ", expected a string for `" +
               key + "`" + where);
  }
  return v->get<std::string>();
}

const Json& objectValue(const Json& v, const std::string& what) {
  if (!v.is_object()) {
    badRequest("invalid type: " + std::string(jsonTypeName(v)) + ", expected an object for " +
               what);
  }
  return v;
}

// kind decides which other fields are required: text needs text, file needs path, multipart needs
// parts, and none needs nothing; other fields are not read.
OutBody parseBody(const Json& value) {
  const Json& body = objectValue(value, "`body`");
  const std::string in = " in `body`";
  std::string kind = stringMember(body, "kind", in);
  OutBody out;
  if (kind == "none") {
    out.kind = OutBody::Kind::None;
  } else if (kind == "text") {
    out.kind = OutBody::Kind::Text;
    out.text = stringMember(body, "text", in);
  } else if (kind == "file") {
    out.kind = OutBody::Kind::File;
    out.path = stringMember(body, "path", in);
  } else if (kind == "multipart") {
    out.kind = OutBody::Kind::Multipart;
    const Json* parts = member(body, "parts", true, in);
    if (!parts->is_array()) badRequest("invalid type: expected an array for `parts`" + in);
    for (const Json& p : *parts) {
      const Json& part = objectValue(p, "a multipart part");
      const std::string inPart = " in a multipart part";
      MultipartPart mp;
      mp.name = stringMember(part, "name", inPart);
      // value and filePath are each optional and are not checked against each other here.
      mp.value = optionalString(part, "value", inPart);
      mp.filePath = optionalString(part, "filePath", inPart);
      mp.contentType = optionalString(part, "contentType", inPart);
      out.parts.push_back(std::move(mp));
    }
  } else {
    badRequest("unknown variant `" + kind +
               "`, expected one of `none`, `text`, `file`, `multipart`");
  }
  return out;
}

bool boolOption(const Json& options, const char* key, bool fallback) {
  const Json* v = member(options, key, false, "");
  if (v == nullptr) return fallback;
  if (!v->is_boolean())
    badRequest("invalid type: expected a boolean for `" + std::string(key) + "`");
  return v->get<bool>();
}

std::uint64_t unsignedOption(const Json& options, const char* key, std::uint64_t fallback,
                             std::uint64_t max) {
  const Json* v = member(options, key, false, "");
  if (v == nullptr) return fallback;
  // Parsed text gives non-negative integers the unsigned type, values built in code the signed one.
  bool nonNegative =
      v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0);
  // The sign check must come first: a negative value read as uint64 would wrap to a huge number.
  if (!nonNegative || v->get<std::uint64_t>() > max) {
    badRequest("invalid value for `" + std::string(key) + "`: expected a non-negative integer");
  }
  return v->get<std::uint64_t>();
}

HttpOptions parseOptions(const Json& value) {
  const Json& options = objectValue(value, "`options`");
  HttpOptions out;
  out.followRedirects = boolOption(options, "followRedirects", true);
  // The cap passed is the uint32 maximum, so the cast cannot truncate.
  out.maxRedirects = static_cast<std::uint32_t>(
      unsignedOption(options, "maxRedirects", 10, std::numeric_limits<std::uint32_t>::max()));
  out.verifyTls = boolOption(options, "verifyTls", true);
  // Any non-negative integer is accepted and then clamped to kMaxTimeoutMs; an absent value gives
  // 0.
  out.timeoutMs =
      std::min(unsignedOption(options, "timeoutMs", 0, std::numeric_limits<std::uint64_t>::max()),
               kMaxTimeoutMs);
  if (auto version = optionalString(options, "httpVersion", "")) out.httpVersion = *version;
  out.cookies = boolOption(options, "cookies", true);
  return out;
}

// Unicode upper case through the C library's UTF-8 locale; ASCII alone when that locale is
// missing.
std::string upperCase(const std::string& text) {
  // Created once on the first call and shared by later calls; a null locale_t means C.UTF-8 could
  // not be opened.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string out;
  out.reserve(text.size());
  std::string_view rest = text;
  while (!rest.empty()) {
    char32_t cp = 0;
    std::size_t n = utf8SequenceLength(rest, &cp);
    // n is 0 when the front bytes do not form a UTF-8 sequence; then a single byte is copied and
    // the loop moves on by one.
    if (n == 0) {
      // Bytes that are not UTF-8 stay as they are.
      out += rest.front();
      n = 1;
    } else if (cp < 0x80) {
      // ASCII is upper-cased directly without the locale, so 'a' to 'z' map to 'A' to 'Z' even
      // when the locale is missing.
      out += static_cast<char>(cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
    } else if (utf8 != static_cast<locale_t>(0)) {
      // towupper_l maps one code point to one, so 'é' becomes 'É', while letters whose upper case
      // needs several characters stay as they are.
      appendUtf8(out, static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), utf8)));
    } else {
      out.append(rest.substr(0, n));
    }
    rest.remove_prefix(n);
  }
  return out;
}

}  // namespace

// An empty or all-blank method becomes "GET"; " post " becomes "POST".
std::string normalizeMethod(const std::string& method) {
  std::string_view trimmed = trimAscii(method);
  if (trimmed.empty()) return "GET";
  return upperCase(std::string(trimmed));
}

HttpRequest parseHttpRequest(const Json& value) {
  const Json& request = objectValue(value, "`request`");
  HttpRequest out;
  out.method = stringMember(request, "method", "");
  out.url = stringMember(request, "url", "");
  // headers is optional and null counts as absent; each entry needs a string key and a string
  // value, and duplicates are kept in order.
  if (const Json* headers = member(request, "headers", false, "")) {
    if (!headers->is_array()) badRequest("invalid type: expected an array for `headers`");
    for (const Json& h : *headers) {
      const Json& header = objectValue(h, "a header");
      out.headers.push_back({stringMember(header, "key", " in a header"),
                             stringMember(header, "value", " in a header")});
    }
  }
  // body is required, unlike headers and options; when options is absent, out.options keeps the
  // HttpOptions defaults.
  out.body = parseBody(*member(request, "body", true, ""));
  if (const Json* options = member(request, "options", false, "")) {
    out.options = parseOptions(*options);
  }
  out.execId = stringMember(request, "execId", "");
  return out;
}

}  // namespace qd
