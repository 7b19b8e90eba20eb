#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/converted_collection.h"
#include "lib/json.h"

namespace qd::openapi {

// Follows "$ref"s within one description. Each broken reference is reported once per document,
// at the first place it was met.
class RefResolver {
 public:
  RefResolver(const Json& document, std::vector<ConversionNote>& notes)
      : document_(document), notes_(notes) {}

  // The object node stands for: node itself, or the end of its chain of references. nullptr when
  // node is null or the chain is broken (a missing target, another file, a cycle).
  const Json* follow(const Json* node, std::string_view location);
  // The "$ref" text of node, or nullptr.
  static const std::string* refOf(const Json* node);
  // The target of a reference inside this document, without reporting anything.
  const Json* lookup(std::string_view ref) const;
  // Whether ref, read as a reference inside a document, leads into the document's top-level
  // member of that name (or takes the whole document).
  static bool reaches(std::string_view ref, std::string_view member);

  void note(std::string_view location, const LocalizedText& message, std::string_view key,
            std::string_view value);
  // Reports a reference once per document.
  void noteRef(std::string_view location, const LocalizedText& message, const std::string& ref);

 private:
  const Json* resolve(std::string_view ref) const;

  const Json& document_;
  std::vector<ConversionNote>& notes_;
  std::set<std::string> reported_;
  // Targets by reference text: a large description points at the same few thousand schemas
  // again and again, and each step of a pointer searches an object's members in order.
  mutable std::unordered_map<std::string, const Json*> targets_;
};

}  // namespace qd::openapi
