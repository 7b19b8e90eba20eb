#pragma once

#include <string>

#include "lib/json.h"

namespace qd {

// Pre-request and test scripts: stored and edited, never run.
struct Scripts {
  std::string prerequest;
  std::string test;

  // Lenient read; a wrongly typed key throws AppError::json naming path.
  static Scripts fromJson(const Json& value, const std::string& path = {});
  // Canonical form: prerequest, test.
  Json toJson() const;
  // Appends the compact text of toJson() without building it (the import writes thousands).
  void writeText(std::string& out) const;

  bool operator==(const Scripts&) const = default;
};

}  // namespace qd
