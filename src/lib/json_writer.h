#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"

namespace qd {

// Compact text exactly as nlohmann writes it with invalid UTF-8 replaced (dumpJson's rule), only
// quicker for the common case: plain strings are copied in runs, and whatever is rare (a double,
// a string that is not valid UTF-8) is handed to nlohmann itself so the bytes cannot differ.
void writeJson(std::string& out, const Json& value);
// One string value with its quotes, as writeJson writes a string or a key.
void writeJsonString(std::string& out, std::string_view text);

// Writes one object member by member in the caller's order, the text writeJson would give for the
// same object: documents write their canonical text this way without building a tree first.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  // Writes the member's key; the caller appends the value's text right after.
  std::string& key(std::string_view name);
  void string(std::string_view name, std::string_view value) { writeJsonString(key(name), value); }
  void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
  void value(std::string_view name, const Json& value) { writeJson(key(name), value); }
  void close() { out_ += '}'; }

 private:
  std::string& out_;
  bool first_ = true;
};

// Writes each element with write(out, element) between brackets.
template <class T, class Write>
void writeJsonArray(std::string& out, const std::vector<T>& elements, Write&& write) {
  out += '[';
  bool first = true;
  for (const auto& element : elements) {
    if (!first) out += ',';
    first = false;
    write(out, element);
  }
  out += ']';
}

}  // namespace qd
