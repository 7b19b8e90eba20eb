/*
 * Builds one request element of the collection from an operation. Path-level and operation
 * parameters are merged, and each goes to the query, to the path variables, to the headers, or
 * into one Cookie header. The body comes from requestBody content in OpenAPI 3, and from body or
 * formData parameters in Swagger 2.0. Values come from declared examples, defaults and schema
 * samples; whatever cannot be carried over is still written and then noted through run.refs at the
 * operation's location. operationName and serverUrl also serve the collection code for request
 * names and server prefixes.
 */
#include "openapi/operation_mapping.h"

#include <algorithm>
#include <vector>

#include "lib/json_access.h"
#include "lib/text.h"
#include "openapi/openapi_messages.h"
#include "openapi/schema_sample.h"

namespace qd::openapi {

namespace {

// Changes ASCII letters only and leaves other bytes, such as UTF-8 sequences, untouched.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

std::string uppered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return out;
}

// A name in braces containing other characters, such as "{user.id}", is not a whole segment and is
// noted.
bool isVariableName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

struct Parameter {
  std::string name;
  std::string in;
  // Points into the document, or to the target a $ref resolved to.
  const Json* object;
};

// Path-level parameters apply to every operation below; an operation's own of the same name and
// place replace them.
std::vector<Parameter> parametersOf(DescriptionRun& run, const OperationSite& site) {
  // A later parameter with the same name and "in" replaces the earlier one's object but keeps its
  // place, so path-level parameters keep their order. Parameters missing name or "in" are dropped.
  std::vector<Parameter> out;
  for (const Json* owner : {site.pathItem, site.operation}) {
    const Json* list = arrayField(owner, "parameters");
    if (list == nullptr) continue;
    for (const auto& element : *list) {
      const Json* parameter = run.refs.follow(&element, site.location);
      const std::string* name = stringField(parameter, "name");
      const std::string* in = stringField(parameter, "in");
      if (name == nullptr || in == nullptr) continue;
      auto same = std::find_if(out.begin(), out.end(),
                               [&](const Parameter& p) { return p.name == *name && p.in == *in; });
      if (same != out.end()) {
        same->object = parameter;
      } else {
        out.push_back({*name, *in, parameter});
      }
    }
  }
  return out;
}

// The example or default of a parameter, of its schema, or of its only media type.
std::string parameterValue(DescriptionRun& run, const Json& parameter, std::string_view location) {
  // The parameter's own example comes first, then x-example, then the first content entry's
  // example, then the schema's. Without any of them the value is empty.
  if (auto value = declaredExample(&parameter, run.refs, location)) return valueText(*value);
  if (const Json* example = field(parameter, "x-example")) return valueText(*example);
  const Json* schema = field(parameter, "schema");
  if (const Json* content = objectField(&parameter, "content"); content && !content->empty()) {
    const Json& media = content->begin().value();
    if (auto value = declaredExample(&media, run.refs, location)) return valueText(*value);
    schema = field(media, "schema");
  }
  if (schema != nullptr) {
    const Json* target = run.refs.follow(schema, location);
    if (auto value = declaredExample(target, run.refs, location)) return valueText(*value);
  }
  return {};
}

Json row(std::string key, std::string value, const Json& from) {
  // Room for "description" and "disabled".
  Json out = objectWithRoom(4);
  out["key"] = std::move(key);
  out["value"] = std::move(value);
  if (const std::string* description = stringField(from, "description")) {
    out["description"] = *description;
  }
  return out;
}

// "{id}" segments become ":id"; a name that shares its segment, or that a ":name" segment cannot
// carry, is written the same way but has to be filled in by hand.
std::string pathWithVariables(RefResolver& refs, std::string_view path, std::string_view location) {
  // Traces "/users/{id}/f/{name}.{ext}" to "/users/:id/f/:name.:ext". The id placeholder fills its
  // segment; name and ext share one, so each is noted. A "{" without a closing brace is copied as
  // it is.
  std::string out;
  std::size_t start = 0;
  // Testing with <= lets a trailing slash keep its empty last segment, so "/a/" stays "/a/".
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    std::string_view segment = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    bool whole = segment.size() > 2 && segment.front() == '{' && segment.back() == '}' &&
                 segment.find('{', 1) == std::string_view::npos &&
                 isVariableName(segment.substr(1, segment.size() - 2));
    for (std::size_t i = 0; i < segment.size(); ++i) {
      auto close = segment[i] == '{' ? segment.find('}', i) : std::string_view::npos;
      if (close == std::string_view::npos) {
        out += segment[i];
        continue;
      }
      std::string_view name = segment.substr(i + 1, close - i - 1);
      out += ':';
      out += name;
      if (!whole) refs.note(location, msg::kSplitPathSegment, "name", name);
      i = close;
    }
    if (slash == std::string_view::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

struct MediaChoice {
  std::string type;
  const Json* media = nullptr;
};

// "Application/JSON; charset=utf-8" gives "application/json".
std::string mediaBase(std::string_view type) {
  return lowered(std::string(trimAscii(type.substr(0, type.find(';')))));
}

// Accepts application/json and "+json" suffixes such as "application/problem+json", but not a bare
// "+json".
bool isJsonMedia(std::string_view type) {
  std::string base = mediaBase(type);
  return base == "application/json" ||
         (base.size() > 5 && base.compare(base.size() - 5, 5, "+json") == 0);
}

// JSON first, then the two form encodings, then whatever comes first.
MediaChoice chooseMedia(const Json& content) {
  // Finds the first entry, in the content's own order, that a predicate accepts.
  auto first = [&](auto accept) -> MediaChoice {
    for (auto it = content.begin(); it != content.end(); ++it) {
      if (accept(it.key())) return {it.key(), &it.value()};
    }
    return {};
  };
  // The leading + turns each lambda into a plain function pointer, so the braced list has one
  // element type. Exact application/json is preferred over other JSON types, and the last
  // predicate takes whatever comes first.
  for (auto accept :
       {+[](const std::string& t) { return mediaBase(t) == "application/json"; },
        +[](const std::string& t) { return isJsonMedia(t); },
        +[](const std::string& t) { return mediaBase(t) == "application/x-www-form-urlencoded"; },
        +[](const std::string& t) { return mediaBase(t) == "multipart/form-data"; },
        +[](const std::string&) { return true; }}) {
    MediaChoice choice = first(accept);
    if (choice.media != nullptr) return choice;
  }
  return {};
}

// Binary format, type "file", or contentMediaType without contentEncoding each mean a file, as
// does an array of such items. The lookup handles one direct $ref, and the recursion handles
// items.
bool takesFile(RefResolver& refs, const Json* schema) {
  if (const std::string* ref = RefResolver::refOf(schema)) schema = refs.lookup(*ref);
  if (schema == nullptr) return false;
  const std::string* format = stringField(schema, "format");
  if (format != nullptr && *format == "binary") return true;
  if (const std::string* type = stringField(schema, "type"); type && *type == "file") return true;
  if (field(schema, "contentMediaType") != nullptr && field(schema, "contentEncoding") == nullptr) {
    return true;
  }
  const std::string* type = stringField(schema, "type");
  return type != nullptr && *type == "array" && takesFile(refs, field(schema, "items"));
}

// The file list stays empty, and the note asks the user to choose a file.
Json fileRow(RefResolver& refs, const std::string& key, std::string_view location) {
  refs.note(location, msg::kFileField, "name", key);
  return Json{{"key", key}, {"type", "file"}, {"src", Json::array()}};
}

// Rows of a form body from an object schema: one per property, files where the schema says so.
Json formRows(DescriptionRun& run, const Json* schema, bool multipart, std::string_view location) {
  // A schema without properties falls back to the keys of its sample object; a sample that is not
  // an object gives no rows.
  Json rows = Json::array();
  const Json* target = run.refs.follow(schema, location);
  const Json* properties = objectField(target, "properties");
  if (properties == nullptr) {
    Json sample = sampleSchema(schema, run.refs, location);
    if (sample.is_object()) {
      for (auto it = sample.begin(); it != sample.end(); ++it) {
        rows.push_back(Json{{"key", it.key()}, {"value", valueText(it.value())}, {"type", "text"}});
      }
    }
    return rows;
  }
  for (auto it = properties->begin(); it != properties->end(); ++it) {
    // Files appear only in multipart forms; an urlencoded binary field stays a text row.
    if (multipart && takesFile(run.refs, &it.value())) {
      rows.push_back(fileRow(run.refs, it.key(), location));
      continue;
    }
    Json value = sampleSchema(&it.value(), run.refs, location);
    rows.push_back(Json{{"key", it.key()}, {"value", valueText(value)}, {"type", "text"}});
  }
  return rows;
}

Json rawBody(std::string text, std::string_view language) {
  // The language option is added only when one is given.
  Json body = objectWithRoom(3);
  body["mode"] = "raw";
  body["raw"] = std::move(text);
  if (!language.empty()) body["options"] = Json{{"raw", Json{{"language", language}}}};
  return body;
}

// Strings go out verbatim and any other value as pretty JSON.
std::string exampleText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return dumpJsonPretty(value);
}

// The body of an OpenAPI 3 request body; contentType is set when a header must say it.
Json bodyOfContent(DescriptionRun& run, const Json& content, std::string& contentType,
                   std::string_view location) {
  MediaChoice choice = chooseMedia(content);
  // With no content entries the body stays null Json, and requestElement then omits it.
  if (choice.media == nullptr) return Json();
  std::string base = mediaBase(choice.type);
  const Json* schema = field(choice.media, "schema");
  if (isJsonMedia(choice.type)) {
    // JSON types other than plain application/json, such as "application/merge-patch+json", are
    // written to a Content-Type header.
    if (base != "application/json") contentType = choice.type;
    auto example = declaredExample(choice.media, run.refs, location);
    Json value = example ? std::move(*example) : sampleSchema(schema, run.refs, location);
    // A declared example is written even when it is null. With no example, a null sample gives an
    // empty body.
    return rawBody(value.is_null() && !example ? std::string() : exampleText(value), "json");
  }
  if (base == "application/x-www-form-urlencoded") {
    return Json{{"mode", "urlencoded"}, {"urlencoded", formRows(run, schema, false, location)}};
  }
  if (base == "multipart/form-data") {
    return Json{{"mode", "formdata"}, {"formdata", formRows(run, schema, true, location)}};
  }
  if (choice.type.find('*') == std::string::npos) contentType = choice.type;
  std::string text;
  // Other media use declared examples only, never a generated sample.
  if (auto example = declaredExample(choice.media, run.refs, location)) {
    text = exampleText(*example);
  } else if (const Json* target = run.refs.follow(schema, location)) {
    if (auto declared = declaredExample(target, run.refs, location)) text = exampleText(*declared);
  }
  return rawBody(std::move(text), {});
}

std::vector<std::string> consumesOf(DescriptionRun& run, const OperationSite& site) {
  // The operation's consumes list replaces the document's; entries that are not strings are
  // skipped.
  const Json* list = arrayField(site.operation, "consumes");
  if (list == nullptr) list = arrayField(&run.document, "consumes");
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (const auto& type : *list) {
    if (type.is_string()) out.push_back(type.get<std::string>());
  }
  return out;
}

// Swagger 2.0 keeps the body among the parameters: one "body" parameter, or "formData" ones.
Json swaggerBody(DescriptionRun& run, const OperationSite& site,
                 const std::vector<Parameter>& parameters, std::string& contentType) {
  std::vector<std::string> consumes = consumesOf(run, site);
  auto consumed = [&](std::string_view type) {
    return std::any_of(consumes.begin(), consumes.end(),
                       [&](const std::string& t) { return mediaBase(t) == type; });
  };
  std::vector<const Parameter*> form;
  for (const auto& parameter : parameters) {
    if (parameter.in == "formData") form.push_back(&parameter);
  }
  // formData parameters take precedence over a body parameter. The form is multipart when consumes
  // names multipart/form-data or when any field is a file.
  if (!form.empty()) {
    bool multipart = consumed("multipart/form-data") ||
                     std::any_of(form.begin(), form.end(), [](const Parameter* p) {
                       const std::string* type = stringField(p->object, "type");
                       return type != nullptr && *type == "file";
                     });
    Json rows = Json::array();
    for (const Parameter* parameter : form) {
      const std::string* type = stringField(parameter->object, "type");
      if (multipart && type != nullptr && *type == "file") {
        rows.push_back(fileRow(run.refs, parameter->name, site.location));
      } else {
        rows.push_back(Json{{"key", parameter->name},
                            {"value", parameterValue(run, *parameter->object, site.location)},
                            {"type", "text"}});
      }
    }
    if (multipart) return Json{{"mode", "formdata"}, {"formdata", std::move(rows)}};
    // Urlencoded rows have no type field, so it is removed.
    for (auto& r : rows) r.erase("type");
    return Json{{"mode", "urlencoded"}, {"urlencoded", std::move(rows)}};
  }
  auto body = std::find_if(parameters.begin(), parameters.end(),
                           [](const Parameter& p) { return p.in == "body"; });
  if (body == parameters.end()) return Json();
  const Json* schema = field(body->object, "schema");
  // The body is JSON when consumes is empty or lists any JSON type.
  bool json = consumes.empty() || std::any_of(consumes.begin(), consumes.end(),
                                              [](const std::string& t) { return isJsonMedia(t); });
  if (json) {
    auto example = declaredExample(body->object, run.refs, site.location);
    Json value = example ? std::move(*example) : sampleSchema(schema, run.refs, site.location);
    return rawBody(value.is_null() && !example ? std::string() : exampleText(value), "json");
  }
  // Otherwise the first entry sets the header: ["application/xml", "text/plain"] gives
  // application/xml.
  contentType = consumes.front();
  std::string text;
  if (const Json* target = run.refs.follow(schema, site.location)) {
    if (auto declared = declaredExample(target, run.refs, site.location)) {
      text = exampleText(*declared);
    }
  }
  return rawBody(std::move(text), {});
}

}  // namespace

// summary comes first, then operationId, each trimmed, and blank ones are skipped. The fallback
// reads like "GET /pets".
std::string operationName(const Json& operation, std::string_view method, std::string_view path) {
  for (const char* key : {"summary", "operationId"}) {
    if (const std::string* text = stringField(operation, key)) {
      std::string name(trimAscii(*text));
      if (!name.empty()) return name;
    }
  }
  return uppered(method) + " " + std::string(path);
}

std::string serverUrl(const Json& server) {
  const std::string* url = stringField(server, "url");
  if (url == nullptr) return {};
  const Json* variables = objectField(&server, "variables");
  std::string out;
  for (std::size_t i = 0; i < url->size(); ++i) {
    auto close = (*url)[i] == '{' ? url->find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      out += (*url)[i];
      continue;
    }
    std::string name = url->substr(i + 1, close - i - 1);
    const Json* fallback = field(field(variables, name), "default");
    out += fallback != nullptr ? scalarText(*fallback) : url->substr(i, close - i + 1);
    i = close;
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

Json requestElement(DescriptionRun& run, const OperationSite& site) {
  std::vector<Parameter> parameters = parametersOf(run, site);
  Json query = Json::array();
  Json variables = Json::array();
  Json headers = Json::array();
  std::string cookies;
  for (const auto& parameter : parameters) {
    const Json& object = *parameter.object;
    if (parameter.in == "query") {
      Json r = row(parameter.name, parameterValue(run, object, site.location), object);
      // Optional query parameters are kept but disabled, and the raw URL leaves them out.
      if (!trueField(&object, "required")) r["disabled"] = true;
      query.push_back(std::move(r));
    } else if (parameter.in == "path") {
      variables.push_back(row(parameter.name, parameterValue(run, object, site.location), object));
    } else if (parameter.in == "header") {
      // These three come from the body and the auth, never from a parameter.
      std::string name = lowered(parameter.name);
      if (name == "accept" || name == "content-type" || name == "authorization") continue;
      headers.push_back(row(parameter.name, parameterValue(run, object, site.location), object));
    } else if (parameter.in == "cookie") {
      // Cookie parameters join into one value such as "a=1; b=2".
      if (!cookies.empty()) cookies += "; ";
      cookies += parameter.name + "=" + parameterValue(run, object, site.location);
    }
  }

  std::string contentType;
  Json body;
  if (run.flavor == Flavor::Swagger2) {
    body = swaggerBody(run, site, parameters, contentType);
  } else if (const Json* requestBody =
                 run.refs.follow(field(site.operation, "requestBody"), site.location)) {
    if (const Json* content = objectField(requestBody, "content")) {
      body = bodyOfContent(run, *content, contentType, site.location);
    }
  }
  // Content-Type and Cookie follow the parameter headers.
  if (!contentType.empty())
    headers.push_back(Json{{"key", "Content-Type"}, {"value", contentType}});
  if (!cookies.empty()) headers.push_back(Json{{"key", "Cookie"}, {"value", cookies}});

  // With prefix {{baseUrl}}, path "/pets/{id}" and enabled rows limit=10 and an empty verbose,
  // this gives "{{baseUrl}}/pets/:id?limit=10&verbose".
  std::string raw = site.urlPrefix + pathWithVariables(run.refs, site.path, site.location);
  std::string queryText;
  for (const auto& r : query) {
    if (r.contains("disabled")) continue;
    queryText += queryText.empty() ? "?" : "&";
    queryText += r["key"].get<std::string>();
    const std::string& value = r["value"].get_ref<const std::string&>();
    if (!value.empty()) queryText += "=" + value;
  }
  Json url = objectWithRoom(3);
  url["raw"] = raw + queryText;
  if (!query.empty()) url["query"] = std::move(query);
  if (!variables.empty()) url["variable"] = std::move(variables);

  Json request = objectWithRoom(6);
  request["method"] = uppered(site.method);
  request["header"] = std::move(headers);
  request["url"] = std::move(url);
  if (!body.is_null()) request["body"] = std::move(body);
  // Operation-level security sets the request's own auth; otherwise the collection's auth applies.
  if (const Json* security = field(site.operation, "security")) {
    request["auth"] = run.security.authOf(*security, site.location);
  }
  if (const std::string* description = stringField(site.operation, "description")) {
    request["description"] = *description;
  }
  Json element = objectWithRoom(3);
  element["name"] = site.name;
  element["request"] = std::move(request);
  // Responses are not converted; the list stays empty.
  element["response"] = Json::array();
  return element;
}

}  // namespace qd::openapi
