#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json.h"

namespace qd {

// Reads the keys of one JSON object the lenient way every stored document is read: a missing key
// takes the caller's default, keys nobody asks for are ignored, and a present key of the wrong
// JSON type fails with AppError::json naming the key's path ("body.urlencoded[0].enabled"), so a
// bad argument is refused before anything is written.
class FieldReader {
 public:
  // Fails unless value is an object. path is the object's own place ("" for a whole document).
  FieldReader(const Json& value, std::string path);

  // nullptr when the key is missing.
  const Json* find(const char* key) const;
  // The path of a member, for nested readers.
  std::string pathOf(const char* key) const;

  std::string string(const char* key, std::string fallback = {}) const;
  bool boolean(const char* key, bool fallback) const;
  // Missing or null give nothing.
  std::optional<bool> optionalBoolean(const char* key) const;
  std::optional<std::string> optionalString(const char* key) const;
  std::uint32_t unsigned32(const char* key, std::uint32_t fallback) const;
  std::vector<std::string> strings(const char* key) const;

  // Reads every element of an array member with read(element, elementPath).
  template <class T, class Read>
  std::vector<T> list(const char* key, Read&& read) const {
    std::vector<T> out;
    const Json* member = find(key);
    if (member == nullptr) return out;
    std::string path = pathOf(key);
    expectArray(*member, path);
    out.reserve(member->size());
    for (std::size_t i = 0; i < member->size(); ++i) {
      out.push_back(read((*member)[i], path + "[" + std::to_string(i) + "]"));
    }
    return out;
  }

 private:
  static void expectArray(const Json& value, const std::string& path);

  const Json& object_;
  std::string path_;
};

// The reader's wrong-type failure: "invalid type: string \"x\", expected a boolean at `path`".
[[noreturn]] void throwWrongType(const Json& found, const char* expected, const std::string& path);

}  // namespace qd
