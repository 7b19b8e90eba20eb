#include "http/pretty_printer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qd {

namespace {

enum ByteClass : unsigned char { kBad, kSpace, kQuote, kComma, kColon, kOpen, kClose, kToken };

struct ClassTable {
  ByteClass of[256];
  constexpr ClassTable() : of() {
    for (int c = 0; c < 256; ++c) {
      ByteClass k = kBad;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
          c == '-' || c == '.') {
        k = kToken;
      }
      of[c] = k;
    }
    of[static_cast<unsigned char>(' ')] = kSpace;
    of[static_cast<unsigned char>('\t')] = kSpace;
    of[static_cast<unsigned char>('\n')] = kSpace;
    of[static_cast<unsigned char>('\r')] = kSpace;
    of[static_cast<unsigned char>('"')] = kQuote;
    of[static_cast<unsigned char>(',')] = kComma;
    of[static_cast<unsigned char>(':')] = kColon;
    of[static_cast<unsigned char>('[')] = kOpen;
    of[static_cast<unsigned char>('{')] = kOpen;
    of[static_cast<unsigned char>(']')] = kClose;
    of[static_cast<unsigned char>('}')] = kClose;
  }
};

constexpr ClassTable kClasses;

inline ByteClass classOf(const char* p) {
  return kClasses.of[static_cast<unsigned char>(*p)];
}

// First '"' or '\\' in [p, end), or end. Strings are most of a typical document, so this is
// where the time goes: sixteen bytes per step instead of one.
inline const char* findQuoteOrBackslash(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '"' && *p != '\\') ++p;
  return p;
}

// Large buffers on Linux: ask for transparent huge pages. First-touch page faults are most of
// the cost of writing a fresh buffer of hundreds of megabytes; 2 MiB pages make them rare.
void preferHugePages(char* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  if (size < 2 * kHuge) return;
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

// The output: one buffer written through a raw cursor. Every write first reserves what it needs.
// The string's size runs ahead of the cursor (it is cut back at the end); growing it reserves
// capacity geometrically but extends the size in modest steps, so pages are touched only as
// they are about to be written.
class Output {
 public:
  explicit Output(std::size_t initial) {
    initial = std::max<std::size_t>(initial, 64);
    buffer_.reserve(initial);
    preferHugePages(buffer_.data(), buffer_.capacity());
    buffer_.resize(initial);
    cursor_ = buffer_.data();
    limit_ = cursor_ + buffer_.size();
  }

  // Room for n bytes plus kSlack more, which writers may scribble on (fixed-size copies are
  // cheaper than exact ones) before the cursor moves past them.
  static constexpr std::size_t kSlack = 64;
  void reserve(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - cursor_) < n + kSlack) grow(n + kSlack);
  }
  char* cursor() { return cursor_; }
  void advance(std::size_t n) { cursor_ += n; }
  // Callers reserve first.
  void put(char c) { *cursor_++ = c; }
  void put(const char* data, std::size_t n) {
    std::memcpy(cursor_, data, n);
    cursor_ += n;
  }

  std::string take() {
    buffer_.resize(static_cast<std::size_t>(cursor_ - buffer_.data()));
    return std::move(buffer_);
  }

 private:
  void grow(std::size_t n) {
    std::size_t used = static_cast<std::size_t>(cursor_ - buffer_.data());
    std::size_t step = std::max<std::size_t>(buffer_.size() / 16, 4096);
    std::size_t size = used + std::max(n, step);
    if (size > buffer_.capacity()) {
      // A new buffer by hand, so its pages get the advice before the old bytes land in them.
      std::string bigger;
      bigger.reserve(std::max(size, buffer_.capacity() * 2));
      preferHugePages(bigger.data(), bigger.capacity());
      bigger.resize(size);
      std::memcpy(bigger.data(), buffer_.data(), used);
      buffer_.swap(bigger);
    } else {
      buffer_.resize(size);
    }
    cursor_ = buffer_.data() + used;
    limit_ = buffer_.data() + buffer_.size();
  }

  std::string buffer_;
  char* cursor_;
  char* limit_;
};

// ",\n" followed by enough spaces for the deepest indentation seen so far: a comma's line break
// and every other line break are both a prefix of one text.
class Indent {
 public:
  Indent() : text_(",\n" + std::string(256, ' ')) {}
  // LF and 2 × depth spaces, after a comma when asked.
  void write(Output& out, std::size_t depth, bool comma) {
    std::size_t n = 1 + 2 * depth + (comma ? 1 : 0);
    const char* from = text_.data() + (comma ? 0 : 1);
    out.reserve(n);
    if (n <= Output::kSlack) {
      std::memcpy(out.cursor(), from, Output::kSlack);
    } else {
      if (text_.size() < n + 1) text_.resize(2 * n, ' ');
      from = text_.data() + (comma ? 0 : 1);
      std::memcpy(out.cursor(), from, n);
    }
    out.advance(n);
  }

 private:
  std::string text_;
};

// Copies the string that starts at p (its opening quote) through its closing quote; returns the
// position after it, or nullptr when the string never ends.
inline const char* copyString(const char* p, const char* end, Output& out) {
  out.reserve(1);
  out.put('"');
  const char* q = p + 1;
  for (;;) {
#if defined(__SSE2__)
    if (end - q >= 16) {
      // Store the whole block, then keep only the bytes before the first quote or backslash.
      out.reserve(16);
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out.cursor()), chunk);
      int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                                _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
      if (mask == 0) {
        q += 16;
        out.advance(16);
        continue;
      }
      int k = __builtin_ctz(static_cast<unsigned>(mask));
      q += k;
      out.advance(static_cast<std::size_t>(k));
    } else {
      const char* stop = findQuoteOrBackslash(q, end);
      std::size_t n = static_cast<std::size_t>(stop - q);
      out.reserve(n);
      out.put(q, n);
      q = stop;
      if (q >= end) return nullptr;
    }
#else
    const char* stop = findQuoteOrBackslash(q, end);
    std::size_t n = static_cast<std::size_t>(stop - q);
    out.reserve(n);
    out.put(q, n);
    q = stop;
    if (q >= end) return nullptr;
#endif
    if (*q == '"') {
      out.reserve(1);
      out.put('"');
      return q + 1;
    }
    // A backslash escapes the next byte, whatever it is (a quote included).
    if (end - q < 2) return nullptr;
    out.reserve(2);
    out.put(q, 2);
    q += 2;
  }
}

}  // namespace

std::string prettyPrintJson(std::string_view input) {
  const char* p = input.data();
  const char* const end = p + input.size();
  Output out(input.size() + input.size() / 4);
  Indent indent;
  std::vector<char> closers;
  std::size_t depth = 0;
  auto giveUp = [&] { return std::string(input); };

  while (p < end) {
    switch (classOf(p)) {
      case kSpace:
        ++p;
        while (p < end && classOf(p) == kSpace) ++p;
        break;

      case kQuote:
        p = copyString(p, end, out);
        if (p == nullptr) return giveUp();
        break;

      case kComma:
        if (closers.empty()) return giveUp();
        indent.write(out, depth, true);
        ++p;
        break;

      case kColon:
        out.reserve(2);
        out.put(": ", 2);
        ++p;
        break;

      case kOpen: {
        char closer = *p == '[' ? ']' : '}';
        const char* q = p + 1;
        while (q < end && classOf(q) == kSpace) ++q;
        out.reserve(2);
        out.put(*p);
        if (q < end && *q == closer) {
          out.put(closer);
          p = q + 1;
          break;
        }
        closers.push_back(closer);
        ++depth;
        indent.write(out, depth, false);
        ++p;
        break;
      }

      case kClose:
        if (closers.empty() || closers.back() != *p) return giveUp();
        closers.pop_back();
        --depth;
        indent.write(out, depth, false);
        out.reserve(1);
        out.put(*p);
        ++p;
        break;

      case kToken: {
        const char* q = p + 1;
        while (q < end && classOf(q) == kToken) ++q;
        if (q < end && classOf(q) == kBad) return giveUp();
        std::size_t n = static_cast<std::size_t>(q - p);
        out.reserve(n);
        out.put(p, n);
        p = q;
        break;
      }

      case kBad:
        return giveUp();
    }
  }
  if (!closers.empty()) return giveUp();
  return out.take();
}

}  // namespace qd
