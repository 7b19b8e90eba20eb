#pragma once

#include <cstdint>

namespace qd {

// Follows strings through a text read in 64-byte blocks, given each block's quote and backslash
// bits: which bytes lie inside a string. Inside a string a backslash escapes the byte after it
// (so in a run of backslashes they pair up, and a quote after an odd run does not close the
// string). Backslashes outside strings are not told apart here; callers treat them as stray.
class JsonStringMask {
 public:
  // Bit i set when byte i is inside a string: its opening quote and its body, not its closing
  // quote. Blocks must come in order.
  std::uint64_t next(std::uint64_t quote, std::uint64_t backslash) {
    std::uint64_t delimiters = quote & ~escapedBytes(backslash);
    std::uint64_t inside = prefixXor(delimiters) ^ carryInside_;
    carryInside_ = 0 - (inside >> 63);
    return inside;
  }

  // True when the blocks so far end inside a string (or just after its escape byte).
  bool inString() const { return carryInside_ != 0; }

 private:
  // Bit i = XOR of bits 0..i: 1 from an opening quote up to (not including) its closing quote.
  static std::uint64_t prefixXor(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
  }

  // The bytes escaped by a backslash. A run of backslashes escapes the byte after it when the
  // run is odd in length; adding a run's first bit to the run carries through it and lands on
  // that byte, and the parity of where it lands against where the run started says odd or even.
  std::uint64_t escapedBytes(std::uint64_t backslash) {
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    const std::uint64_t carried = carryEscape_;  // bit 0 escaped by the previous block
    if (backslash == 0) {
      carryEscape_ = 0;
      return carried;
    }
    const std::uint64_t runs = backslash & ~carried;
    const std::uint64_t starts = runs & ~(runs << 1);
    const std::uint64_t afterEvenStarts = (runs + (starts & kEven)) & ~runs;
    std::uint64_t afterOddStarts;
    // A run that starts on an odd bit and reaches bit 63 is odd in length: it escapes the first
    // byte of the next block. (One from an even bit reaching bit 63 is even and escapes nothing.)
    const bool carryOut = __builtin_add_overflow(runs, starts & ~kEven, &afterOddStarts);
    afterOddStarts &= ~runs;
    carryEscape_ = carryOut ? 1 : 0;
    return (afterEvenStarts & ~kEven) | (afterOddStarts & kEven) | carried;
  }

  std::uint64_t carryEscape_ = 0;
  std::uint64_t carryInside_ = 0;  // all ones when the previous block ended inside a string
};

}  // namespace qd
