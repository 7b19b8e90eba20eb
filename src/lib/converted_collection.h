#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/json.h"
#include "lib/language.h"

namespace qd {

// A message about one place of a converted document, rendered in the run's language later.
struct ConversionNote {
  std::string location;
  LocalizedText message;
  std::string key;  // the placeholder of message, empty when it has none
  std::string value;
};

// A description in another format (OpenAPI, HAR) turned into a Postman v2.1 collection object, so
// the one collection importer stores it; notes say what was dropped or changed on the way.
struct ConvertedCollection {
  Json collection;
  std::string schemaLabel;
  std::vector<ConversionNote> notes;
};

// A document recognised as one of those formats that cannot be converted at all.
struct ConversionFailure {
  LocalizedText message;
  std::string key;
  std::string value;
};

using Conversion = std::variant<ConvertedCollection, ConversionFailure>;

// Where a collection goes while a large description is converted, so that it is never held whole:
// the collection object first, each folder at its first use, each request as soon as it is built,
// the collection's variables last.
class CollectionSink {
 public:
  virtual ~CollectionSink() = default;
  // The collection object without items and variables.
  virtual void begin(const Json& head) = 0;
  // folder numbers the folder in the collection's order of folders; element is the folder
  // object with its items empty.
  virtual void folder(std::size_t folder, const Json& element) = 0;
  // A request in one of the folders given before, or at the top level after every folder.
  virtual void request(std::optional<std::size_t> folder, const Json& element) = 0;
  virtual void end(const Json& variables) = 0;
};

// What a conversion into a sink says once it is done.
struct StreamedConversion {
  std::string schemaLabel;
  std::vector<ConversionNote> notes;
};

}  // namespace qd
