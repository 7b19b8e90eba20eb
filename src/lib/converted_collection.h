#pragma once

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

}  // namespace qd
