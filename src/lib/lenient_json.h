#pragma once

#include <optional>
#include <string_view>

#include "lib/json.h"

namespace qd {

// parseJson for readers that fall back to a default: nothing for text that is not JSON or is
// nested too deeply, instead of an error.
std::optional<Json> parseJsonOrNothing(std::string_view text) noexcept;

}  // namespace qd
