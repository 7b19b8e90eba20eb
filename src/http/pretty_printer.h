#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qd {

// Re-indents JSON-like text in one pass (two spaces, one member per line, "key: value") without
// parsing numbers or checking the grammar. Text that does not look like JSON (unbalanced
// brackets, an unterminated string, stray bytes) comes back unchanged, and so does text whose
// printed form would outgrow outputBudget bytes: indentation grows with depth on every line, so
// deeply nested text could otherwise ask for gigabytes.
std::string prettyPrintJson(std::string_view input, std::size_t outputBudget);
// With prettyPrintBudget(input.size()).
std::string prettyPrintJson(std::string_view input);

// Eight times the input plus 16 MiB: far above what real documents print to (about twice their
// size), and still well inside memory for the largest body a send keeps.
std::size_t prettyPrintBudget(std::size_t inputSize);

}  // namespace qd
