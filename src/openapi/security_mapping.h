#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "openapi/ref_resolver.h"

namespace qd::openapi {

// Security requirements as Postman auth objects, with the collection variables they use.
class SecurityMapping {
 public:
  // schemes: components.securitySchemes (3.x) or securityDefinitions (2.0); may be null.
  SecurityMapping(const Json* schemes, RefResolver& refs) : schemes_(schemes), refs_(refs) {}

  // The auth of a list of requirements: the first requirement's first scheme. An empty list or an
  // empty requirement asks for no auth.
  Json authOf(const Json& requirements, std::string_view location);
  // Variables the auth objects refer to, in the order first used.
  const std::vector<std::string>& variables() const { return variables_; }

 private:
  Json schemeAuth(const std::string& name, std::string_view location);
  void useVariable(const std::string& name);
  bool firstReport(const std::string& what) { return reported_.insert(what).second; }

  const Json* schemes_;
  RefResolver& refs_;
  std::vector<std::string> variables_;
  std::set<std::string> reported_;
};

}  // namespace qd::openapi
