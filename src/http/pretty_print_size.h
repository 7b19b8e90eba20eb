#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qd {

// The length of prettyPrintJson(input, outputBudget) when it prints (the text is JSON-like and
// its printed form keeps within the budget); nothing when it would give the input back. Reads
// the input once without printing it, in less time than printing takes: an answer can then
// announce its length and send the printed text while it is being printed.
std::optional<std::size_t> prettyPrintedSize(std::string_view input, std::size_t outputBudget);

}  // namespace qd
