#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/documents/variable.h"
#include "lib/json.h"

namespace qd {

// An environment or the globals row as the export needs it.
struct ExportEnvironment {
  std::string name;
  bool isGlobal = false;
  std::vector<Variable> variables;
  std::optional<std::string> postmanRaw;
};

// A Postman environment file: exactly id, name, values, _postman_variable_scope and
// _postman_exported_using. Only the stored "id" is taken from the stored Postman text.
Json exportEnvironment(const ExportEnvironment& environment);

}  // namespace qd
