/*
 * Turns YAML text into Json by walking libyaml's event stream instead of building libyaml's own
 * document tree. YamlParser and YamlEvent own the libyaml parser and the current event and free
 * them on every exit path. Builder keeps a stack of open mappings and sequences, adds each
 * finished scalar or collection to the frame on top, and records anchored values so that later
 * aliases can copy them. Plain scalars get their type from plainScalar, and every other scalar
 * stays a string. A run ends at the end of the first document, or at the first parse error or
 * limit breach, which comes back as a message with its position.
 */
#include "lib/yaml_reader.h"

#include <yaml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qd {

namespace {

// Owns a libyaml parser that reads text's bytes in place, so text must outlive it.
// yaml_parser_delete runs only when initialization succeeded.
class YamlParser {
 public:
  explicit YamlParser(std::string_view text) {
    ok_ = yaml_parser_initialize(&parser_) != 0;
    if (ok_) {
      yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                   text.size());
    }
  }
  YamlParser(const YamlParser&) = delete;
  YamlParser& operator=(const YamlParser&) = delete;
  ~YamlParser() {
    if (ok_) yaml_parser_delete(&parser_);
  }
  bool ok() const { return ok_; }
  yaml_parser_t* get() { return &parser_; }

 private:
  yaml_parser_t parser_{};
  bool ok_ = false;
};

// Holds one event at a time. next frees the previous event before it parses the following one.
// filled_ records whether event_ holds anything to free, so a failed parse leaves nothing to
// delete twice.
class YamlEvent {
 public:
  YamlEvent() = default;
  YamlEvent(const YamlEvent&) = delete;
  YamlEvent& operator=(const YamlEvent&) = delete;
  ~YamlEvent() {
    if (filled_) yaml_event_delete(&event_);
  }
  bool next(yaml_parser_t* parser) {
    if (filled_) yaml_event_delete(&event_);
    filled_ = yaml_parser_parse(parser, &event_) != 0;
    return filled_;
  }
  const yaml_event_t& operator*() const { return event_; }
  const yaml_event_t* operator->() const { return &event_; }

 private:
  yaml_event_t event_{};
  bool filled_ = false;
};

std::string positionText(const yaml_mark_t& mark) {
  return "line " + std::to_string(mark.line + 1) + " column " + std::to_string(mark.column + 1);
}

// Empty text matches nothing, so a lone sign or a bare "0o" prefix is never taken for a number.
bool allOf(std::string_view text, bool (*accept)(char)) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isOctal(char c) {
  return c >= '0' && c <= '7';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The view is copied into a std::string so strtoll gets a terminated string. A decimal value past
// the long long range falls back to a double: "99999999999999999999" becomes 1e20. An overflowing
// octal or hex value gives nullopt, and the caller keeps the text.
std::optional<Json> integerOf(std::string_view text, int base) {
  std::string digits(text);
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(digits.c_str(), &end, base);
  if (errno == 0 && end == digits.c_str() + digits.size()) return Json(value);
  errno = 0;
  double wide = std::strtod(digits.c_str(), &end);
  if (base == 10 && errno == 0 && std::isfinite(wide)) return Json(wide);
  return std::nullopt;
}

// Accepts an optional sign, digits with an optional fraction that need a digit on at least one
// side of the point, and an optional exponent with at least one digit. "1.", ".5" and "2e-3" pass;
// "." and "1e" fail.
bool isFloatText(std::string_view t) {
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  std::size_t i = 0, intDigits = 0, fracDigits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++intDigits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t expDigits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == t.size();
}

// The YAML 1.2 core schema. Infinity and NaN have no JSON form and stay text.
Json plainScalar(std::string_view t) {
  // Checked in order: null words, booleans, decimal integers, 0o octal, 0x hex, then floats, and
  // the first match wins. Anything left over stays its own text; "yes", ".inf" and "0x" are
  // examples.
  if (t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL") return nullptr;
  if (t == "true" || t == "True" || t == "TRUE") return true;
  if (t == "false" || t == "False" || t == "FALSE") return false;
  std::string_view unsigned_ = t;
  bool sign = !t.empty() && (t.front() == '-' || t.front() == '+');
  if (sign) unsigned_.remove_prefix(1);
  // Only decimals may carry a sign. "-12" reaches integerOf whole, so strtoll reads the sign
  // itself.
  if (allOf(unsigned_, isDigit)) {
    if (auto value = integerOf(t, 10)) return *value;
  }
  // Octal and hex take no sign: "-0x1F" fails here and in isFloatText, so it stays text.
  if (!sign && t.size() > 2 && t.substr(0, 2) == "0o" && allOf(t.substr(2), isOctal)) {
    if (auto value = integerOf(t.substr(2), 8)) return *value;
  }
  if (!sign && t.size() > 2 && t.substr(0, 2) == "0x" && allOf(t.substr(2), isHex)) {
    if (auto value = integerOf(t.substr(2), 16)) return *value;
  }
  // A float too large for a double, such as "1e999", reads as infinite and so stays text.
  if (isFloatText(t)) {
    double value = std::strtod(std::string(t).c_str(), nullptr);
    if (std::isfinite(value)) return value;
  }
  return std::string(t);
}

// One open collection: the value being filled and the anchor to record when it closes, which is
// empty when there is none.
struct Frame {
  Json value;
  std::string anchor;
  // Mappings alternate key and value; the key waits here for its value.
  std::optional<std::string> key;
};

// Builds the tree for a single call. anchors_ and aliasNodes_ span the whole text, across every
// nesting level.
class Builder {
 public:
  explicit Builder(const YamlLimits& limits) : limits_(limits) {}

  std::variant<Json, std::string> run(std::string_view text) {
    YamlParser parser(text);
    if (!parser.ok()) return std::string("cannot start the YAML reader");
    YamlEvent event;
    // Each event opens a frame, closes one into its parent, or adds a leaf. add places each value
    // according to the frame on top.
    while (true) {
      if (!event.next(parser.get())) {
        const yaml_parser_t& p = *parser.get();
        // When a parse fails, libyaml sets problem, context and problem_mark. The message puts the
        // context, if any, in front of the problem, then adds the position.
        std::string problem = p.problem != nullptr ? p.problem : "unreadable YAML";
        if (p.context != nullptr) problem = std::string(p.context) + ": " + problem;
        return problem + " at " + positionText(p.problem_mark);
      }
      switch (event->type) {
        case YAML_STREAM_END_EVENT:
          // Reached only when no document completed, as with an empty text or one holding only
          // comments.
          if (!root_) return std::string("the text holds no YAML document");
          return std::move(*root_);
        case YAML_DOCUMENT_END_EVENT:
          // Only the first document is read; a description is one document.
          if (root_) return std::move(*root_);
          break;
        case YAML_MAPPING_START_EVENT:
        case YAML_SEQUENCE_START_EVENT: {
          // Depth is the number of open frames. With maxDepth 128, the 129th nested collection is
          // refused before it is pushed.
          if (stack_.size() >= limits_.maxDepth) {
            return "recursion limit exceeded at " + positionText(event->start_mark);
          }
          bool mapping = event->type == YAML_MAPPING_START_EVENT;
          const yaml_char_t* anchor =
              mapping ? event->data.mapping_start.anchor : event->data.sequence_start.anchor;
          Frame frame{mapping ? Json::object() : Json::array(), {}, std::nullopt};
          if (anchor != nullptr) frame.anchor = reinterpret_cast<const char*>(anchor);
          stack_.push_back(std::move(frame));
          break;
        }
        case YAML_MAPPING_END_EVENT:
        case YAML_SEQUENCE_END_EVENT: {
          // The anchor is recorded only here, once the value is complete. Its depth is stored so
          // that an alias can be checked against maxDepth without walking the value again.
          Frame frame = std::move(stack_.back());
          stack_.pop_back();
          if (!frame.anchor.empty())
            anchors_[frame.anchor] = Anchored{frame.value, depthOf(frame.value)};
          if (auto error = add(std::move(frame.value), event->start_mark, false)) return *error;
          break;
        }
        case YAML_SCALAR_EVENT: {
          const auto& scalar = event->data.scalar;
          std::string_view text(reinterpret_cast<const char*>(scalar.value), scalar.length);
          // Only an untagged plain scalar gets a type. Quoted, block and tagged scalars, such as
          // !!str 12, stay strings.
          bool plain = scalar.style == YAML_PLAIN_SCALAR_STYLE && scalar.plain_implicit;
          Json value = plain ? plainScalar(text) : Json(std::string(text));
          if (scalar.anchor != nullptr) {
            anchors_[reinterpret_cast<const char*>(scalar.anchor)] = Anchored{value, 0};
          }
          // Only a plain "<<" is a merge key; a quoted "<<" is an ordinary key.
          if (auto error = add(std::move(value), event->start_mark, plain && text == "<<")) {
            return *error;
          }
          break;
        }
        case YAML_ALIAS_EVENT: {
          std::string name = reinterpret_cast<const char*>(event->data.alias.anchor);
          auto found = anchors_.find(name);
          // An alias must follow its anchor in the text. A reused anchor name overwrites the map
          // entry, so an alias gets the latest value.
          if (found == anchors_.end()) {
            return "unknown alias *" + name + " at " + positionText(event->start_mark);
          }
          // The copy sits below the open frames: with 3 frames open and an anchored value of depth
          // 126, 3 + 126 = 129 exceeds 128 and is refused.
          if (stack_.size() + found->second.depth > limits_.maxDepth) {
            return "recursion limit exceeded at " + positionText(event->start_mark);
          }
          // All aliases add to one running total, and each count stops just past the budget still
          // left. With 499990 of 500000 already used, the limit passed is 11, so a million-node
          // copy is counted only until it passes 11, and the total then fails the check.
          aliasNodes_ += nodeCount(found->second.value, limits_.maxAliasNodes - aliasNodes_ + 1);
          if (aliasNodes_ > limits_.maxAliasNodes) {
            return "aliases expand to too many values at " + positionText(event->start_mark);
          }
          // Each alias gets its own copy, so a later merge into it leaves the anchored value
          // unchanged.
          if (auto error = add(Json(found->second.value), event->start_mark, false)) return *error;
          break;
        }
        default:
          break;
      }
    }
  }

 private:
  struct Anchored {
    Json value;
    std::size_t depth = 0;
  };

  // Counts structural levels: a scalar is 0, [] or {} is 1, and [[1]] is 2. This matches how open
  // frames count depth.
  static std::size_t depthOf(const Json& value) {
    if (!value.is_structured()) return 0;
    std::size_t deepest = 0;
    for (const auto& child : value) deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
  }

  // Stops counting once past limit, so a huge alias costs no more than the limit to refuse.
  static std::uint64_t nodeCount(const Json& value, std::uint64_t limit) {
    // The value counts as one. Each child may count only the room still left, which is limit minus
    // the count so far and never below zero.
    std::uint64_t count = 1;
    if (!value.is_structured()) return count;
    for (const auto& child : value) {
      count += nodeCount(child, limit - std::min(limit, count));
      if (count > limit) return count;
    }
    return count;
  }

  static std::string keyText(const Json& key) {
    // Non-string keys become text: null becomes "null", and other scalars take dumpJson's text. A
    // number key and a string key can therefore fall on the same member.
    if (key.is_string()) return key.get<std::string>();
    if (key.is_null()) return "null";
    return dumpJson(key);
  }

  // Places a finished value. The first top-level value becomes the root, a sequence appends it,
  // and a mapping holds it as the key until the next call stores the value under that key. A
  // repeated key keeps the last value.
  std::optional<std::string> add(Json value, const yaml_mark_t& mark, bool mergeKey) {
    if (stack_.empty()) {
      if (!root_) root_ = std::move(value);
      return std::nullopt;
    }
    Frame& top = stack_.back();
    if (top.value.is_array()) {
      top.value.push_back(std::move(value));
      return std::nullopt;
    }
    if (!top.key) {
      if (value.is_structured()) {
        return "a mapping or sequence as a key is not supported at " + positionText(mark);
      }
      top.key = mergeKey ? std::string(kMergeMarker) : keyText(value);
      return std::nullopt;
    }
    std::string key = std::move(*top.key);
    top.key.reset();
    // Merged members never replace existing ones, and a key written after "<<" assigns over them.
    // The mapping's own keys therefore win whatever their order.
    if (key == kMergeMarker) {
      merge(top.value, value);
    } else {
      top.value[key] = std::move(value);
    }
    return std::nullopt;
  }

  // Merged members never replace the mapping's own.
  static void merge(Json& into, const Json& from) {
    // A sequence of mappings merges in order, so in [*a, *b] a key present in both keeps a's
    // value. Sources and elements that are not mappings are ignored.
    if (from.is_object()) {
      for (auto it = from.begin(); it != from.end(); ++it) {
        if (!into.contains(it.key())) into[it.key()] = it.value();
      }
    } else if (from.is_array()) {
      for (const auto& element : from) {
        if (element.is_object()) merge(into, element);
      }
    }
  }

  // A key no YAML text can produce: the plain "<<" merge key, told apart from a quoted "<<".
  static constexpr std::string_view kMergeMarker{"\0<<", 3};

  // Refers to the caller's limits, which must outlive the Builder; readYaml uses it only within
  // the call.
  const YamlLimits& limits_;
  std::vector<Frame> stack_;
  std::optional<Json> root_;
  std::unordered_map<std::string, Anchored> anchors_;
  // The total for the whole text, not for a single alias, checked against maxAliasNodes.
  std::uint64_t aliasNodes_ = 0;
};

}  // namespace

// A new Builder for each call, so anchors and alias counts never carry over between texts.
std::variant<Json, std::string> readYaml(std::string_view text, const YamlLimits& limits) {
  Builder builder(limits);
  return builder.run(text);
}

}  // namespace qd
