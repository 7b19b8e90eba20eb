#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qd {

// Reading a Json value is iterative, but copying, comparing and writing one recurse once per level,
// so every value the program builds from text is first held to this depth. No document a person
// writes comes near it.
inline constexpr std::size_t kMaxJsonDepth = 512;

// The offset of the first bracket that opens a level deeper than limit, brackets inside strings
// ignored; nothing when the text stays within it. Only brackets are counted, so text that is not
// JSON at all is judged by its brackets alone.
std::optional<std::size_t> firstTooDeep(std::string_view text, std::size_t limit = kMaxJsonDepth);

// Line and column (both from 1) of the byte at offset, for messages about where text went wrong.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};
TextPosition positionOf(std::string_view text, std::size_t offset);

}  // namespace qd
