/*
 * Checks and repairs UTF-8. charLength classifies the sequence at one position, and
 * validUtf8Prefix scans with it up to the first invalid byte. utf8Lossy copies that prefix
 * unchanged, then keeps scanning, replacing each invalid run that charLength reports with one
 * replacement character.
 */
#include "http/utf8_lossy.h"

namespace qd {

namespace {

// Length of the valid UTF-8 character at s[i], or 0 when none starts there; on 0, *bad gets the
// number of bytes that form the maximal invalid subpart (at least 1).
std::size_t charLength(std::string_view s, std::size_t i, std::size_t* bad) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  std::size_t need;
  // lo and hi bound only the first continuation byte. E0, ED, F0 and F4 narrow that range to
  // reject overlong forms, surrogates and code points above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) break;
    unsigned char b = byte(i + k);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
  }
  if (k > need) return need + 1;
  *bad = k;
  return 0;
}

}  // namespace

std::size_t validUtf8Prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad = 0;
    std::size_t n = charLength(text, i, &bad);
    if (n == 0) return i;
    i += n;
  }
  return i;
}

std::string utf8Lossy(std::string_view text) {
  std::size_t valid = validUtf8Prefix(text);
  if (valid == text.size()) return std::string(text);
  std::string out(text.substr(0, valid));
  std::size_t i = valid;
  while (i < text.size()) {
    std::size_t bad = 0;
    std::size_t n = charLength(text, i, &bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(text.data() + i, n);
      i += n;
    }
  }
  return out;
}

}  // namespace qd
