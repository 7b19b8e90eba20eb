#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qd {

// The JSON-like printer reads its input 64 bytes at a time as bitmasks, one bit per byte (bit i
// describes byte i of the block), so that runs of ordinary bytes cost nothing per byte.
inline constexpr std::size_t kJsonBlockSize = 64;

struct JsonBlockBits {
  std::uint64_t quote = 0;       // "
  std::uint64_t backslash = 0;   // \ (the escape byte)
  std::uint64_t space = 0;       // space, tab, LF, CR
  std::uint64_t structural = 0;  // , : [ ] { }
  // Bytes that may not appear outside a string: anything but the above, ASCII letters, digits
  // and + - . (which make up numbers, true, false and null).
  std::uint64_t stray = 0;
};

// Classifies `blocks` whole blocks starting at data, with the widest instructions this CPU has.
void classifyJsonBlocks(const char* data, std::size_t blocks, JsonBlockBits* out);

// Classifies the last, partial block of `rest` (< 64) bytes: copied into `padded` after spaces
// (later reads of the block go to `padded`), the padding left out of the whitespace bits.
JsonBlockBits classifyPartialJsonBlock(const char* data, std::size_t rest,
                                       char (&padded)[kJsonBlockSize]);

// One way of classifying; every one gives the same bits.
struct JsonBlockClassifier {
  const char* name;
  void (*classify)(const char* data, std::size_t blocks, JsonBlockBits* out);
};

// Every classifier this CPU can run, the byte-at-a-time one first and the one
// classifyJsonBlocks uses last.
std::span<const JsonBlockClassifier> jsonBlockClassifiers();

}  // namespace qd
