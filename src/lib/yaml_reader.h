#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "lib/json.h"

namespace qd {

// Bounds on what one YAML document may build. Aliases make a small text stand for a huge tree,
// so their expansion is counted against its own budget.
struct YamlLimits {
  std::size_t maxDepth = 128;
  std::uint64_t maxAliasNodes = 500'000;
};

// The first document of a YAML text as JSON values: plain scalars typed by the YAML 1.2 core
// schema, quoted and block scalars as strings, mapping keys as their text, aliases expanded and
// "<<" merge keys applied. Anything else is an error message with its line and column.
std::variant<Json, std::string> readYaml(std::string_view text, const YamlLimits& limits = {});

}  // namespace qd
