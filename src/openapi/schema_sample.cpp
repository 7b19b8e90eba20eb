/*
 * Builds a sample JSON value that fits a schema. sampleSchema makes a fresh Sampler for each call.
 * Its recursive build prefers a declared example, then the first oneOf/anyOf option, then a value
 * chosen by type, and then merges in the allOf parts. The Sampler keeps the stack of references
 * being expanded to stop cycles, and counts values and depth against kMaxSampleValues and
 * kMaxSampleDepth. Branches that are cut or cyclic give no value and are left out of their parent,
 * and run reports each kind of cut once.
 */
#include "openapi/schema_sample.h"

#include <algorithm>

#include "lib/json_access.h"
#include "openapi/openapi_messages.h"

namespace qd::openapi {

namespace {

// For example, ["string", "null"] gives "string".
std::string typeOf(const Json& schema) {
  const Json* type = field(schema, "type");
  if (type != nullptr && type->is_string()) return type->get<std::string>();
  if (type != nullptr && type->is_array()) {
    // 3.1 writes nullable types as ["string", "null"].
    for (const auto& name : *type) {
      if (name.is_string() && name.get<std::string>() != "null") return name.get<std::string>();
    }
    // A type array that names only "null", or is empty, gives "null".
    return "null";
  }
  // Without "type", the shape is inferred from keywords. An empty result means no known type.
  if (field(schema, "properties") != nullptr || field(schema, "additionalProperties") != nullptr) {
    return "object";
  }
  if (field(schema, "items") != nullptr) return "array";
  return {};
}

Json stringSample(const Json& schema) {
  const std::string* format = stringField(schema, "format");
  if (format == nullptr) return "string";
  if (*format == "date-time") return "1970-01-01T00:00:00Z";
  if (*format == "date") return "1970-01-01";
  if (*format == "time") return "00:00:00";
  if (*format == "uuid") return "00000000-0000-0000-0000-000000000000";
  if (*format == "email") return "user@example.com";
  if (*format == "uri" || *format == "url") return "https://example.com";
  if (*format == "ipv4") return "192.0.2.1";
  // Binary content has no text sample, so its value is the empty string.
  if (*format == "binary" || *format == "byte") return "";
  return "string";
}

Json numberSample(const Json& schema, bool integer) {
  const Json* minimum = field(schema, "minimum");
  // Only "minimum" is consulted. Without it, integers get 0 and numbers get 0.0.
  if (minimum != nullptr && minimum->is_number()) return *minimum;
  return integer ? Json(0) : Json(0.0);
}

class Sampler {
 public:
  Sampler(RefResolver& refs, std::string_view location) : refs_(refs), location_(location) {}

  Json run(const Json* schema) {
    std::optional<Json> value = build(schema, 0);
    // Each kind of cut is reported once per run, however many branches it dropped.
    if (depthCut_) {
      refs_.note(location_, msg::kSampleDepth, "n", std::to_string(kMaxSampleDepth));
    }
    if (sizeCut_) refs_.note(location_, msg::kSampleSize, "n", std::to_string(kMaxSampleValues));
    // A root that was cut or cyclic becomes null.
    return value ? std::move(*value) : Json();
  }

 private:
  std::optional<Json> build(const Json* schema, std::size_t depth) {
    if (schema == nullptr) return Json();
    // Expanding a reference adds no depth. Its text stays on stack_ while the target is built, so
    // a schema that contains itself is caught here.
    if (const std::string* ref = RefResolver::refOf(schema)) {
      if (std::find(stack_.begin(), stack_.end(), *ref) != stack_.end()) {
        refs_.noteRef(location_, msg::kRefCycle, *ref);
        return std::nullopt;
      }
      const Json* target = refs_.follow(schema, location_);
      if (target == nullptr) return std::nullopt;
      stack_.push_back(*ref);
      std::optional<Json> value = build(target, depth);
      stack_.pop_back();
      return value;
    }
    // The root is at depth 0, so a value at depth 11 is cut.
    if (depth > kMaxSampleDepth) {
      depthCut_ = true;
      return std::nullopt;
    }
    // Every node that is not a reference counts here, including scalars and nodes answered by an
    // example.
    if (++values_ > kMaxSampleValues) {
      sizeCut_ = true;
      return std::nullopt;
    }
    if (!schema->is_object()) return Json();
    // A declared example wins over everything else, allOf included.
    if (auto example = declaredExample(schema, refs_, location_)) return example;

    for (const char* choice : {"oneOf", "anyOf"}) {
      if (const Json* options = arrayField(schema, choice); options && !options->empty()) {
        // Only the first option is sampled, and this early return skips any allOf on the same
        // schema.
        return build(&(*options)[0], depth + 1);
      }
    }
    std::string type = typeOf(*schema);
    std::optional<Json> out;
    if (type == "object") {
      out = objectSample(*schema, depth);
    } else if (type == "array") {
      Json list = Json::array();
      if (auto item = build(field(schema, "items"), depth + 1)) list.push_back(std::move(*item));
      out = std::move(list);
    } else if (type == "string") {
      out = stringSample(*schema);
    } else if (type == "integer" || type == "number") {
      out = numberSample(*schema, type == "integer");
    } else if (type == "boolean") {
      out = true;
    } else if (type == "null") {
      out = Json();
    }
    if (const Json* parts = arrayField(schema, "allOf")) {
      for (const auto& part : *parts) {
        std::optional<Json> piece = build(&part, depth + 1);
        if (!piece) continue;
        // Object parts are merged key by key, and later parts overwrite earlier keys: {"a":1} with
        // a part {"b":2} gives {"a":1,"b":2}. A part that is not an object only fills in a missing
        // or null result. An object part never replaces a result that is a string, number or
        // array.
        if (piece->is_object() && (!out || out->is_object() || out->is_null())) {
          if (!out || !out->is_object()) out = Json::object();
          for (auto it = piece->begin(); it != piece->end(); ++it) (*out)[it.key()] = it.value();
        } else if (!out || out->is_null()) {
          out = std::move(piece);
        }
      }
    }
    // A schema with no known type and no usable allOf part gives null.
    return out ? std::move(out) : Json();
  }

  bool readOnly(const Json& property) {
    const Json* target = &property;
    // At most one reference is followed, through lookup, so nothing is reported here.
    if (const std::string* ref = RefResolver::refOf(target)) target = refs_.lookup(*ref);
    return trueField(target, "readOnly");
  }

  Json objectSample(const Json& schema, std::size_t depth) {
    const Json* properties = objectField(&schema, "properties");
    Json out = objectWithRoom(properties != nullptr ? properties->size() : 0);
    if (properties != nullptr) {
      for (auto it = properties->begin(); it != properties->end(); ++it) {
        // A request never sends what the server alone writes.
        if (readOnly(it.value())) continue;
        // A property whose sample was cut or cyclic is left out instead of being set to null.
        if (auto value = build(&it.value(), depth + 1)) out[it.key()] = std::move(*value);
      }
    }
    return out;
  }

  RefResolver& refs_;
  std::string_view location_;
  std::vector<std::string> stack_;
  std::size_t values_ = 0;
  bool depthCut_ = false;
  bool sizeCut_ = false;
};

}  // namespace

// Tries, in order: "example", the first element of an "examples" list, the "value" of the first
// entry of an "examples" map (followed through references), "const", "default", then the first
// "enum" value. A map entry with only "externalValue" is reported and the search goes on.
std::optional<Json> declaredExample(const Json* node, RefResolver& refs,
                                    std::string_view location) {
  if (node == nullptr || !node->is_object()) return std::nullopt;
  if (const Json* example = field(node, "example")) return *example;
  if (const Json* examples = field(node, "examples")) {
    if (examples->is_array() && !examples->empty()) return (*examples)[0];
    if (examples->is_object() && !examples->empty()) {
      const Json* first = refs.follow(&examples->begin().value(), location);
      if (const Json* value = field(first, "value")) return *value;
      if (const std::string* external = stringField(first, "externalValue")) {
        refs.noteRef(location, msg::kExternalExample, *external);
      }
    }
  }
  if (const Json* constant = field(node, "const")) return *constant;
  if (const Json* value = field(node, "default")) return *value;
  if (const Json* values = arrayField(node, "enum"); values && !values->empty()) {
    return (*values)[0];
  }
  return std::nullopt;
}

Json sampleSchema(const Json* schema, RefResolver& refs, std::string_view location) {
  return Sampler(refs, location).run(schema);
}

// For example, [1, "a"] gives "1,a". An empty array gives "", and an array holding an object or
// array is passed whole to scalarText.
std::string valueText(const Json& value) {
  if (value.is_array() &&
      std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_primitive(); })) {
    std::string out;
    for (const auto& element : value) {
      if (!out.empty()) out += ',';
      out += scalarText(element);
    }
    return out;
  }
  return scalarText(value);
}

}  // namespace qd::openapi
