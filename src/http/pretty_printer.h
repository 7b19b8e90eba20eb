#pragma once

#include <string>
#include <string_view>

namespace qd {

// Re-indents JSON-like text in one pass (two spaces, one member per line, "key: value") without
// parsing numbers or checking the grammar. Text that does not look like JSON (unbalanced
// brackets, an unterminated string, stray bytes) comes back unchanged.
std::string prettyPrintJson(std::string_view input);

}  // namespace qd
