#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qd {

// Appends code point c as UTF-8. c must be a Unicode scalar value (at most 0x10FFFF, not a
// surrogate); callers decode or look it up first.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The one UTF-8 decoder and its one policy for bad input, shared by every reader of outside text
// (response heads and bodies, protocol logs, file and archive names).

// Length of the well-formed UTF-8 sequence at the start of text (1 to 4), or 0 when none starts
// there (also for empty text). On success *decoded, when given, gets its code point.
std::size_t utf8SequenceLength(std::string_view text, char32_t* decoded = nullptr);
// Length of the longest prefix of text that is valid UTF-8.
std::size_t validUtf8Prefix(std::string_view text);
inline bool isValidUtf8(std::string_view text) {
  return validUtf8Prefix(text) == text.size();
}
// text with every invalid sequence replaced by U+FFFD, one per maximal invalid subpart (Unicode's
// recommended practice): a truncated character becomes one replacement character, a stray byte
// one each.
std::string utf8Lossy(std::string_view text);

}  // namespace qd
