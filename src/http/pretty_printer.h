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

// At most the first `limit` bytes of prettyPrintJson(input): printing stops once that many are
// written, so a look at the top of a huge body costs what the look shows. Only the input read so
// far is judged: text that stops looking like JSON further on still comes back printed (the whole
// would come back unchanged).
std::string prettyPrintJsonPrefix(std::string_view input, std::size_t limit);

// Eight times the input plus 16 MiB: far above what real documents print to (about twice their
// size), and still well inside memory for the largest body a send keeps.
std::size_t prettyPrintBudget(std::size_t inputSize);

}  // namespace qd
