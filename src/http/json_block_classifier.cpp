#include "http/json_block_classifier.h"

#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QD_JSON_BLOCKS_X86 1
#endif

namespace qd {

namespace {

// The blocks are read once, in order, a batch at a time between bursts of writing elsewhere:
// asking for the bytes a few pages ahead keeps the reads from waiting on memory (and on the
// page tables, as hardware prefetchers stop at page edges). Prefetches never fault, past the
// end of the input included.
constexpr std::size_t kPrefetchDistance = 4096;

enum ByteKind : unsigned char { kOther, kQuote, kBackslash, kSpace, kStructural, kStray };

constexpr std::array<ByteKind, 256> makeKinds() {
  std::array<ByteKind, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '+' || c == '-' || c == '.';
    kinds[c] = token ? kOther : kStray;
  }
  kinds['"'] = kQuote;
  kinds['\\'] = kBackslash;
  for (unsigned char c : {' ', '\t', '\n', '\r'}) kinds[c] = kSpace;
  for (unsigned char c : {',', ':', '[', ']', '{', '}'}) kinds[c] = kStructural;
  return kinds;
}

constexpr std::array<ByteKind, 256> kKinds = makeKinds();

void classifyPortable(const char* data, std::size_t blocks, JsonBlockBits* out) {
  for (std::size_t b = 0; b < blocks; ++b, data += kJsonBlockSize) {
    JsonBlockBits bits;
    for (std::size_t i = 0; i < kJsonBlockSize; ++i) {
      std::uint64_t bit = std::uint64_t{1} << i;
      switch (kKinds[static_cast<unsigned char>(data[i])]) {
        case kQuote:
          bits.quote |= bit;
          break;
        case kBackslash:
          // Outside strings a backslash is stray; inside them it escapes. Which one it is
          // depends on the quotes before it, so it is reported as both.
          bits.backslash |= bit;
          bits.stray |= bit;
          break;
        case kSpace:
          bits.space |= bit;
          break;
        case kStructural:
          bits.structural |= bit;
          break;
        case kStray:
          bits.stray |= bit;
          break;
        case kOther:
          break;
      }
    }
    out[b] = bits;
  }
}

#if defined(QD_JSON_BLOCKS_X86)

// SSE2 is part of every x86-64 CPU: byte comparisons, sixteen bytes at a time.
inline std::uint64_t movemask16(__m128i v, int shift) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << shift;
}

inline __m128i inRange(__m128i v, char low, char high) {
  __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(low));
  __m128i width = _mm_set1_epi8(static_cast<char>(high - low));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, width), offset);
}

void classifySse2(const char* data, std::size_t blocks, JsonBlockBits* out) {
  for (std::size_t b = 0; b < blocks; ++b, data += kJsonBlockSize) {
    JsonBlockBits bits;
    std::uint64_t allowed = 0;
    __builtin_prefetch(data + kPrefetchDistance);
    for (int k = 0; k < 4; ++k) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
      // Setting bit 5 folds '[' onto '{', ']' onto '}' and capitals onto small letters.
      __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
      __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
      __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
      __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
      __m128i structural = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')),
                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8(':'))),
                                        _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')),
                                                     _mm_cmpeq_epi8(folded, _mm_set1_epi8('}'))));
      // Letters, digits (with ':') and "+,-.": the rest of what may stand outside a string.
      __m128i token = _mm_or_si128(inRange(folded, 'a', 'z'),
                                   _mm_or_si128(inRange(v, '0', ':'), inRange(v, '+', '.')));
      __m128i ok = _mm_or_si128(_mm_or_si128(quote, space), _mm_or_si128(structural, token));
      bits.quote |= movemask16(quote, 16 * k);
      bits.backslash |= movemask16(backslash, 16 * k);
      bits.space |= movemask16(space, 16 * k);
      bits.structural |= movemask16(structural, 16 * k);
      allowed |= movemask16(ok, 16 * k);
    }
    bits.stray = ~allowed;
    out[b] = bits;
  }
}

// AVX2: 32 bytes at a time, and table look-ups by nibble (vpshufb) instead of chains of
// comparisons. Compiled for AVX2 here only, and called only when the CPU has it.
#define QD_AVX2 __attribute__((target("avx2")))

QD_AVX2 inline std::uint64_t movemask32(__m256i v, int shift) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(v))) << shift;
}

QD_AVX2 inline __m256i table16(const std::array<unsigned char, 16>& t) {
  __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
  return _mm256_broadcastsi128_si256(half);
}

// Bytes allowed outside a string, as a union of rectangles "high nibble in H and low nibble in
// L", one bit per rectangle: a byte is allowed when its two nibbles' entries share a bit.
struct NibbleRect {
  unsigned highs;  // bit h set: high nibble h belongs
  unsigned lows;   // bit l set: low nibble l belongs
};
constexpr NibbleRect kAllowedRects[] = {
    {1u << 4 | 1u << 6, 0xFFFEu},              // A-O a-o
    {1u << 5 | 1u << 7, 0x07FFu},              // P-Z p-z
    {1u << 3, 0x07FFu},                        // 0-9 :
    {1u << 2, 0x7800u},                        // + , - .
    {1u << 0, 1u << 9 | 1u << 10 | 1u << 13},  // tab LF CR
    {1u << 2, 1u << 0 | 1u << 2},              // space "
    {1u << 5 | 1u << 7, 1u << 11 | 1u << 13},  // [ ] { }
};

constexpr std::array<unsigned char, 16> allowedTable(bool high) {
  std::array<unsigned char, 16> table{};
  for (unsigned n = 0; n < 16; ++n) {
    for (unsigned r = 0; r < std::size(kAllowedRects); ++r) {
      unsigned members = high ? kAllowedRects[r].highs : kAllowedRects[r].lows;
      if (members & (1u << n)) table[n] |= static_cast<unsigned char>(1u << r);
    }
  }
  return table;
}

// Entry n is the byte with low nibble n that a class holds, or one whose low nibble is not n
// (so it never matches).
constexpr std::array<unsigned char, 16> exactTable(std::initializer_list<unsigned char> members) {
  std::array<unsigned char, 16> table{};
  for (unsigned n = 0; n < 16; ++n) table[n] = n == 0 ? 1 : 0;
  for (unsigned char c : members) table[c & 0x0F] = c;
  return table;
}

constexpr auto kAllowedLow = allowedTable(false);
constexpr auto kAllowedHigh = allowedTable(true);
constexpr auto kSpaces = exactTable({' ', '\t', '\n', '\r'});
constexpr auto kCommaColonSquare = exactTable({',', ':', '[', ']'});
constexpr auto kCurly = exactTable({'{', '}'});

QD_AVX2 void classifyAvx2(const char* data, std::size_t blocks, JsonBlockBits* out) {
  const __m256i allowedLow = table16(kAllowedLow);
  const __m256i allowedHigh = table16(kAllowedHigh);
  const __m256i spaces = table16(kSpaces);
  const __m256i commaColonSquare = table16(kCommaColonSquare);
  const __m256i curly = table16(kCurly);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  for (std::size_t b = 0; b < blocks; ++b, data += kJsonBlockSize) {
    JsonBlockBits bits;
    std::uint64_t stray = 0;
    __builtin_prefetch(data + kPrefetchDistance);
    for (int k = 0; k < 2; ++k) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * k));
      // vpshufb gives 0 for index bytes with the top bit set; 0 never equals such a byte.
      __m256i space = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(spaces, v), v);
      __m256i structural =
          _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(commaColonSquare, v), v),
                          _mm256_cmpeq_epi8(_mm256_shuffle_epi8(curly, v), v));
      __m256i low = _mm256_and_si256(v, nibble);
      __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
      __m256i rects = _mm256_and_si256(_mm256_shuffle_epi8(allowedLow, low),
                                       _mm256_shuffle_epi8(allowedHigh, high));
      bits.quote |= movemask32(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')), 32 * k);
      bits.backslash |= movemask32(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\')), 32 * k);
      bits.space |= movemask32(space, 32 * k);
      bits.structural |= movemask32(structural, 32 * k);
      stray |= movemask32(_mm256_cmpeq_epi8(rects, _mm256_setzero_si256()), 32 * k);
    }
    bits.stray = stray;
    out[b] = bits;
  }
}

#undef QD_AVX2

std::vector<JsonBlockClassifier> detectClassifiers() {
  std::vector<JsonBlockClassifier> found{{"portable", classifyPortable}, {"sse2", classifySse2}};
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) found.push_back({"avx2", classifyAvx2});
  return found;
}

#else

std::vector<JsonBlockClassifier> detectClassifiers() {
  return {{"portable", classifyPortable}};
}

#endif

const std::vector<JsonBlockClassifier>& classifiers() {
  static const std::vector<JsonBlockClassifier> found = detectClassifiers();
  return found;
}

}  // namespace

std::span<const JsonBlockClassifier> jsonBlockClassifiers() {
  return classifiers();
}

void classifyJsonBlocks(const char* data, std::size_t blocks, JsonBlockBits* out) {
  static const auto best = classifiers().back().classify;
  best(data, blocks, out);
}

JsonBlockBits classifyPartialJsonBlock(const char* data, std::size_t rest,
                                       char (&padded)[kJsonBlockSize]) {
  std::memset(padded, ' ', kJsonBlockSize);
  std::memcpy(padded, data, rest);
  JsonBlockBits bits;
  classifyJsonBlocks(padded, 1, &bits);
  bits.space &= (std::uint64_t{1} << rest) - 1;
  return bits;
}

}  // namespace qd
