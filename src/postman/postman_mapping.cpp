/*
 * Turns the parts of a parsed Postman document that collections, folders and requests share into
 * the program's own documents: auth, event scripts, collection variables and key-value rows. Every
 * value is read through the lenient member, textOf and stringOf helpers, so a missing or wrongly
 * typed member gives an empty or default field rather than an error. mapAuth and mapScripts also
 * report to the ImportContext what was kept but cannot be used, under the location they are given.
 * The two row mappers touch no shared state and need no call order.
 */
#include "postman/postman_mapping.h"

#include "db/documents/postman_auth_list.h"
#include "postman/import_messages.h"
#include "postman/text_rules.h"
#include "postman/value_rules.h"

namespace qd::postman {

namespace {

// Gives the report line a readable name for a Postman auth type by a scan of the pairs below; an
// unknown type, for example "custom", is returned as it stands.
std::string authKindName(const std::string& type) {
  static const std::pair<std::string_view, std::string_view> kNames[] = {
      {"oauth2", "OAuth 2.0"},    {"oauth1", "OAuth 1.0"}, {"digest", "Digest"},
      {"awsv4", "AWS Signature"}, {"jwt", "JWT Bearer"},   {"edgegrid", "Akamai EdgeGrid"},
      {"hawk", "Hawk"},           {"ntlm", "NTLM"},        {"asap", "ASAP (Atlassian)"}};
  for (const auto& [postman, name] : kNames) {
    if (type == postman) return std::string(name);
  }
  return type;
}

// v2.1 writes parameters as [{key, value}], v2.0 as {name: value}.
std::string authParameter(const Json* parameters, std::string_view name) {
  // A missing parameter member, or one that is neither an array nor an object, gives empty text,
  // just as a parameter that is not found does.
  if (parameters == nullptr) return {};
  if (parameters->is_array()) {
    // The first element whose "key" is a string equal to name wins; elements without a string key
    // are passed over.
    for (const auto& element : *parameters) {
      const auto* key = stringOf(member(element, "key"));
      if (key != nullptr && *key == name) return textOf(member(element, "value"));
    }
    return {};
  }
  // In the object form a value of another JSON type is still turned into text, so a number 5 gives
  // "5".
  if (parameters->is_object()) return textOf(member(*parameters, name));
  return {};
}

// exec is either one string or an array of lines joined with '\n'. A non-string line still takes
// its line break but adds no text, so ["a", 1, "b"] gives "a\n\nb".
std::string scriptText(const Json& event) {
  const Json* exec = member(member(event, "script"), "exec");
  if (exec == nullptr) return {};
  if (const auto* text = stringOf(exec)) return *text;
  if (!exec->is_array()) return {};
  std::string out;
  bool first = true;
  for (const auto& line : *exec) {
    if (!first) out += '\n';
    first = false;
    if (line.is_string()) out += line.get_ref<const std::string&>();
  }
  return out;
}

// Joins several scripts of one kind in their order; the first is added with no leading line break.
void appendScript(std::string& to, const std::string& script) {
  if (!to.empty()) to += '\n';
  to += script;
}

// A script of only white space counts as absent, so it is neither stored nor reported.
bool blank(const std::string& text) {
  return trimUnicode(text).empty();
}

}  // namespace

// A missing, non-string or empty type means the level has no auth of its own: a collection gets
// "none", while a folder or request gets "inherit".
Auth mapAuth(ImportContext& ctx, const Json* auth, AuthLevel level, std::string_view location) {
  const auto* type = stringOf(member(auth, "type"));
  if (type == nullptr || type->empty()) {
    return Auth::ofType(level == AuthLevel::Collection ? "none" : "inherit");
  }
  // The parameters sit in the member named like the type, for example auth.bearer when type is
  // "bearer"; when absent, authParameter gives empty text for each field.
  const Json* parameters = member(auth, *type);
  if (*type == "noauth") return Auth::ofType("none");
  if (*type == "bearer") {
    Auth out = Auth::ofType("bearer");
    out.bearerToken = authParameter(parameters, "token");
    return out;
  }
  if (*type == "basic") {
    Auth out = Auth::ofType("basic");
    out.basicUsername = authParameter(parameters, "username");
    out.basicPassword = authParameter(parameters, "password");
    return out;
  }
  if (*type == "apikey") {
    Auth out = Auth::ofType("apikey");
    out.apikeyKey = authParameter(parameters, "key");
    out.apikeyValue = authParameter(parameters, "value");
    // Any "in" other than exactly "query", including a missing one, places the key in a header.
    out.apikeyIn = authParameter(parameters, "in") == "query" ? "query" : "header";
    return out;
  }
  // Every other type, known to Postman or not, is kept raw with its type name and reported once
  // for this call.
  Auth out = Auth::ofType("unsupported");
  out.postmanType = *type;
  // Kept in the shape the v2.1 export writes, so a v2.0 file and its export read the same.
  out.postmanRaw = postmanAuthAsList(*auth);
  ctx.addUnsupported(ctx.text(msg::kAuthFeature, "kind", authKindName(*type)), 1, msg::kAuthNote,
                     location);
  return out;
}

// Only "prerequest" and "test" events are read; events with another or a non-string "listen" are
// passed over. Each kind is reported at most once per call, however many events were joined into
// it.
Scripts mapScripts(ImportContext& ctx, const Json* events, std::string_view location) {
  Scripts out;
  if (events == nullptr || !events->is_array()) return out;
  for (const auto& event : *events) {
    const auto* listen = stringOf(member(event, "listen"));
    if (listen == nullptr) continue;
    bool prerequest = *listen == "prerequest";
    if (!prerequest && *listen != "test") continue;
    std::string script = scriptText(event);
    if (blank(script)) continue;
    appendScript(prerequest ? out.prerequest : out.test, script);
  }
  if (!blank(out.prerequest)) {
    ctx.addUnsupported(ctx.text(msg::kPrerequestScripts), 1, msg::kScriptsNote, location);
  }
  if (!blank(out.test)) ctx.addUnsupported(ctx.text(msg::kTests), 1, msg::kScriptsNote, location);
  return out;
}

// The key comes from "key", or from "id" when "key" is blank; a row whose both are blank is still
// kept, with an empty key. Only a JSON boolean true in "disabled" turns the row off, so the string
// "true" leaves it enabled.
std::vector<Variable> mapCollectionVariables(const Json* variables) {
  std::vector<Variable> out;
  if (variables == nullptr || !variables->is_array()) return out;
  for (const auto& element : *variables) {
    if (!element.is_object()) continue;
    Variable row;
    auto key = trimmedName(member(element, "key"));
    if (!key) key = trimmedName(member(element, "id"));
    row.key = key.value_or("");
    row.value = textOf(member(element, "value"));
    const Json* disabled = member(element, "disabled");
    row.enabled = !(disabled != nullptr && disabled->is_boolean() && disabled->get<bool>());
    const auto* type = stringOf(member(element, "type"));
    // A variable is secret only when its "type" is exactly "secret"; any other or missing type
    // gives a plain one.
    row.secret = type != nullptr && *type == "secret";
    row.description = descriptionText(member(element, "description"));
    out.push_back(std::move(row));
  }
  return out;
}

// Unlike the variable keys, keys and values here are kept untrimmed. Elements that are not objects
// are dropped, so the result can be shorter than the reserved size.
std::vector<KeyValue> mapKeyValues(const Json* rows) {
  std::vector<KeyValue> out;
  if (rows == nullptr || !rows->is_array()) return out;
  out.reserve(rows->size());
  for (const auto& element : *rows) {
    if (!element.is_object()) continue;
    KeyValue row;
    row.key = textOf(member(element, "key"));
    row.value = textOf(member(element, "value"));
    const Json* disabled = member(element, "disabled");
    row.enabled = !(disabled != nullptr && disabled->is_boolean() && disabled->get<bool>());
    row.description = descriptionText(member(element, "description"));
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace qd::postman
