/*
 * Validates and decodes UTF-8 through one table of lead-byte rules. leadOf gives a sequence's
 * length, payload bits and allowed second-byte range. utf8SequenceLength checks and decodes one
 * sequence. validUtf8Prefix skips ASCII bytes directly, and utf8Lossy copies the valid prefix and
 * replaces each invalid subpart with U+FFFD.
 */
#include "lib/utf8.h"

namespace qd {

namespace {

struct Lead {
  std::size_t length;  // 0: not a lead byte
  char32_t bits;
  unsigned char low, high;  // range of the second byte
};

// The narrowed second-byte ranges reject overlong forms (E0 needs A0 or more, F0 needs 90 or
// more), surrogates (ED stops at 9F) and values past U+10FFFF (F4 stops at 8F). C0, C1, F5 to FF
// and continuation bytes give length 0.
Lead leadOf(unsigned char c) {
  if (c < 0x80) return {1, c, 0, 0};
  if (c >= 0xC2 && c <= 0xDF) return {2, static_cast<char32_t>(c & 0x1F), 0x80, 0xBF};
  if (c >= 0xE0 && c <= 0xEF) {
    return {3, static_cast<char32_t>(c & 0x0F), static_cast<unsigned char>(c == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(c == 0xED ? 0x9F : 0xBF)};
  }
  if (c >= 0xF0 && c <= 0xF4) {
    return {4, static_cast<char32_t>(c & 0x07), static_cast<unsigned char>(c == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(c == 0xF4 ? 0x8F : 0xBF)};
  }
  return {0, 0, 0, 0};
}

// How many bytes at the start of text form a well-formed prefix of some character (at least 1):
// what one replacement character stands for.
std::size_t invalidSubpart(std::string_view text) {
  // text must not be empty; utf8Lossy calls this only inside its non-empty loop.
  Lead lead = leadOf(static_cast<unsigned char>(text[0]));
  if (lead.length == 0) return 1;
  std::size_t k = 1;
  // For E2 82 41, the second byte 82 is in range, but 41 breaks the loop at k=2, so two bytes
  // become one replacement.
  for (; k < lead.length && k < text.size(); ++k) {
    auto b = static_cast<unsigned char>(text[k]);
    unsigned char low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    if (b < low || b > high) break;
  }
  return k;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, char32_t* decoded) {
  if (text.empty()) return 0;
  Lead lead = leadOf(static_cast<unsigned char>(text[0]));
  if (lead.length == 0 || text.size() < lead.length) return 0;
  char32_t value = lead.bits;
  for (std::size_t k = 1; k < lead.length; ++k) {
    auto b = static_cast<unsigned char>(text[k]);
    unsigned char low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    if (b < low || b > high) return 0;
    // For C3 A9, the bits start at 0x03 and the value becomes (0x03 << 6) | 0x29, which is 0xE9.
    value = (value << 6) | (b & 0x3F);
  }
  if (decoded != nullptr) *decoded = value;
  return lead.length;
}

std::size_t validUtf8Prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = utf8SequenceLength(text.substr(i));
    if (n == 0) return i;
    i += n;
  }
  return i;
}

std::string utf8Lossy(std::string_view text) {
  std::size_t valid = validUtf8Prefix(text);
  // Valid text is returned as a plain copy, without reserving space for replacements.
  if (valid == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  out.append(text.substr(0, valid));
  text.remove_prefix(valid);
  while (!text.empty()) {
    std::size_t n = utf8SequenceLength(text);
    if (n == 0) {
      // U+FFFD encoded as UTF-8.
      out += "\xEF\xBF\xBD";
      text.remove_prefix(invalidSubpart(text));
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

}  // namespace qd
