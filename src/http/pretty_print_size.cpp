#include "http/pretty_print_size.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "http/json_block_classifier.h"
#include "http/json_string_mask.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define QD_PRINT_SIZE_SSE2 1
#endif

namespace qd {

namespace {

// Blocks classified per call, as the printer reads them.
constexpr std::size_t kBatchBlocks = 64;

// Set bits of a mask, without a call: x86-64 has no popcount instruction by default, and the
// library's stand-in costs a call per block.
inline std::uint64_t bitCount(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return (x * 0x0101010101010101u) >> 56;
}

inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A block's commas and colons (bit i for byte i), wherever they stand.
struct Separators {
  std::uint64_t commas = 0;
  std::uint64_t colons = 0;
};

Separators separatorsOf(const char* block) {
  Separators s;
#if defined(QD_PRINT_SIZE_SSE2)
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const auto mask = [&](char c) {
      return static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))))
             << (16 * k);
    };
    s.commas |= mask(',');
    s.colons |= mask(':');
  }
#else
  for (std::size_t i = 0; i < kJsonBlockSize; ++i) {
    s.commas |= std::uint64_t{block[i] == ','} << i;
    s.colons |= std::uint64_t{block[i] == ':'} << i;
  }
#endif
  return s;
}

// Adds up what printing changes, block by block: the printed form is the input without its
// whitespace outside strings, plus a space after each colon, and a line break with indentation
// after each comma and each opener and before each closer (an empty pair stays as it is).
// Commas, colons and whitespace are counted by the mask, so only brackets are visited one by
// one; commas between two brackets share one depth.
class SizeCounter {
 public:
  explicit SizeCounter(std::string_view input) : end_(input.data() + input.size()) {}

  // `block` is where the bytes are in the input; `bits` and `separators` describe them (a last,
  // partial block is classified from a padded copy). False when the text is not JSON-like.
  bool add(const char* block, const JsonBlockBits& bits, Separators separators);
  // False when the text is not JSON-like once read whole.
  bool finish() const { return depth_ == 0 && !strings_.inString(); }
  std::uint64_t dropped() const { return dropped_; }
  std::uint64_t added() const { return added_; }

 private:
  bool addCommas(std::uint64_t commas);

  const char* const end_;
  JsonStringMask strings_;
  std::string closers_ =
      std::string(64, '\0');  // [0, depth_): the closers expected, innermost last
  std::size_t depth_ = 0;
  std::uint64_t dropped_ = 0;           // whitespace outside strings
  std::uint64_t added_ = 0;             // spaces after colons, line breaks and indentation
  const char* pairedCloser_ = nullptr;  // the closer of the last empty pair, already counted
};

bool SizeCounter::add(const char* block, const JsonBlockBits& bits, Separators separators) {
  const std::uint64_t outside = ~strings_.next(bits.quote, bits.backslash);
  if ((bits.stray & outside) != 0) return false;
  dropped_ += bitCount(bits.space & outside);
  const std::uint64_t structural = bits.structural & outside;
  if (structural == 0) return true;
  std::uint64_t commas = separators.commas & structural;
  const std::uint64_t colons = separators.colons & structural;
  added_ += bitCount(colons);
  std::uint64_t brackets = structural & ~commas & ~colons;
  while (brackets != 0) {
    const int at = std::countr_zero(brackets);
    brackets &= brackets - 1;
    const std::uint64_t before = commas & ((std::uint64_t{1} << at) - 1);
    if (!addCommas(before)) return false;
    commas ^= before;
    const char* p = block + at;
    const char c = *p;
    if (c == ']' || c == '}') {
      if (p == pairedCloser_) continue;
      if (depth_ == 0 || closers_[depth_ - 1] != c) return false;
      --depth_;
      added_ += 1 + 2 * depth_;
      continue;
    }
    const char closer = static_cast<char>(c + 2);  // ']' and '}' follow their openers by two
    const char* next = p + 1;
    while (next < end_ && isSpace(*next)) ++next;
    if (next < end_ && *next == closer) {
      pairedCloser_ = next;
      continue;
    }
    if (depth_ + 1 >= closers_.size()) closers_.resize(2 * closers_.size());
    closers_[depth_++] = closer;
    added_ += 1 + 2 * depth_;
  }
  return addCommas(commas);
}

// A comma outside every bracket makes the text not JSON-like.
bool SizeCounter::addCommas(std::uint64_t commas) {
  if (commas == 0) return true;
  if (depth_ == 0) return false;
  added_ += bitCount(commas) * (1 + 2 * depth_);
  return true;
}

}  // namespace

std::optional<std::size_t> prettyPrintedSize(std::string_view input, std::size_t outputBudget) {
  SizeCounter counter(input);
  const char* block = input.data();
  const char* const end = input.data() + input.size();
  JsonBlockBits bits[kBatchBlocks];
  for (std::size_t left = input.size() / kJsonBlockSize; left > 0;) {
    const std::size_t n = std::min(kBatchBlocks, left);
    classifyJsonBlocks(block, n, bits);
    for (std::size_t b = 0; b < n; ++b, block += kJsonBlockSize) {
      if (!counter.add(block, bits[b], separatorsOf(block))) return std::nullopt;
    }
    left -= n;
  }
  if (block < end) {
    // The last, partial block, padded with spaces that are then left out of its bits.
    const std::size_t rest = static_cast<std::size_t>(end - block);
    char padded[kJsonBlockSize];
    const JsonBlockBits last = classifyPartialJsonBlock(block, rest, padded);
    if (!counter.add(block, last, separatorsOf(padded))) return std::nullopt;
  }
  if (!counter.finish()) return std::nullopt;
  const std::uint64_t size = input.size() - counter.dropped() + counter.added();
  if (size > outputBudget) return std::nullopt;
  return static_cast<std::size_t>(size);
}

}  // namespace qd
