/*
 * Sorts a parsed JSON value into one DocumentKind and points at the object to import, which is the
 * value itself or the object it wraps. The tests run in a fixed order: a declared OpenAPI version,
 * a HAR capture, a "collection" wrapper, an "environment" wrapper, a bare v2 collection, the v1
 * shapes, and last a bare values array. A document can match several tests, and the first match
 * wins. Non-objects and anything unmatched come back as the default Unrecognised with a null
 * object.
 */
#include "postman/classify.h"

#include "har/har_collection.h"
#include "openapi/openapi_document.h"
#include "postman/value_rules.h"

namespace qd::postman {

namespace {

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

std::string schemaOf(const Json* info) {
  const auto* schema = stringOf(member(info, "schema"));
  return schema ? *schema : std::string();
}

// The info member must be an object, and a schema naming "/v1" rejects it. Otherwise an item array
// is enough, and so is a schema mentioning "collection" with no items at all.
bool passesV2(const Json& object) {
  const Json* info = member(object, "info");
  if (info == nullptr || !info->is_object()) return false;
  std::string schema = schemaOf(info);
  if (contains(schema, "/v1")) return false;
  const Json* item = member(object, "item");
  if (item != nullptr && item->is_array()) return true;
  return contains(schema, "collection");
}

// Only a non-empty object whose every member is a boolean, such as {"a": true, "b": false},
// qualifies. An empty object does not.
bool isIdIndex(const Json& value) {
  if (!value.is_object() || value.empty()) return false;
  for (const auto& flag : value) {
    if (!flag.is_boolean()) return false;
  }
  return true;
}

Classified variablesDocument(const Json& object) {
  const auto* scope = stringOf(member(object, "_postman_variable_scope"));
  // A missing scope, or any scope other than "globals", makes the document an environment.
  bool globals = scope != nullptr && *scope == "globals";
  return {globals ? DocumentKind::Globals : DocumentKind::Environment, &object};
}

bool hasValuesArray(const Json& object) {
  const Json* values = member(object, "values");
  return values != nullptr && values->is_array();
}

}  // namespace

Classified classify(const Json& value) {
  if (!value.is_object()) return {};
  if (auto declared = openapi::declaredVersion(value)) {
    bool known = declared->flavor != openapi::Flavor::Unsupported;
    return {known ? DocumentKind::OpenApi : DocumentKind::OpenApiOtherVersion, &value};
  }
  if (har::isCapture(value)) return {DocumentKind::HarCapture, &value};
  if (const Json* inner = member(value, "collection")) {
    if (inner->is_object() && passesV2(*inner)) return {DocumentKind::Collection, inner};
    // The index itself imports nothing, so no object is returned.
    if (isIdIndex(*inner)) return {DocumentKind::DataDumpIndex, nullptr};
  }
  if (const Json* inner = member(value, "environment");
      inner != nullptr && hasValuesArray(*inner)) {
    return variablesDocument(*inner);
  }
  // This runs after the wrapper checks, so a wrapped collection is returned as its inner object
  // and not as the wrapper.
  if (passesV2(value)) return {DocumentKind::Collection, &value};
  auto hasKey = [&](std::string_view key) { return member(value, key) != nullptr; };
  if (contains(schemaOf(member(value, "info")), "/v1") ||
      (hasKey("requests") && (hasKey("order") || hasKey("folders")))) {
    return {DocumentKind::V1Collection, nullptr};
  }
  if (hasKey("collections") && (hasKey("version") || hasKey("environments"))) {
    return {DocumentKind::V1DataDump, nullptr};
  }
  // This comes last so that every more specific shape that also has a values array wins first.
  if (hasValuesArray(value)) return variablesDocument(value);
  return {};
}

}  // namespace qd::postman
