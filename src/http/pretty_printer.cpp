#include "http/pretty_printer.h"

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
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '+' || c == '-' || c == '.') {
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

inline ByteClass classOf(const char* p) { return kClasses.of[static_cast<unsigned char>(*p)]; }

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

// The output: one buffer written through a raw cursor, grown geometrically when a write would
// not fit. Every write first reserves what it needs.
class Output {
 public:
  explicit Output(std::size_t initial) {
    buffer_.resize(initial < 64 ? 64 : initial);
    cursor_ = buffer_.data();
    limit_ = cursor_ + buffer_.size();
  }

  void reserve(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - cursor_) < n) grow(n);
  }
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
    std::size_t size = buffer_.size() * 2;
    if (size < used + n) size = used + n;
    buffer_.resize(size);
    cursor_ = buffer_.data() + used;
    limit_ = buffer_.data() + buffer_.size();
  }

  std::string buffer_;
  char* cursor_;
  char* limit_;
};

// "\n" followed by enough spaces for the deepest indentation seen so far.
class Indent {
 public:
  Indent() : text_("\n" + std::string(64, ' ')) {}
  // Writes LF and 2 × depth spaces.
  void write(Output& out, std::size_t depth) {
    std::size_t n = 1 + 2 * depth;
    if (text_.size() < n) text_.resize(n * 2, ' ');
    out.reserve(n);
    out.put(text_.data(), n);
  }

 private:
  std::string text_;
};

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

      case kQuote: {
        const char* q = p + 1;
        for (;;) {
          q = findQuoteOrBackslash(q, end);
          if (q >= end) return giveUp();
          if (*q == '"') break;
          q += 2;  // the escaped byte can be anything, a quote included
          if (q >= end) return giveUp();
        }
        ++q;
        std::size_t n = static_cast<std::size_t>(q - p);
        out.reserve(n);
        out.put(p, n);
        p = q;
        break;
      }

      case kComma:
        if (closers.empty()) return giveUp();
        out.reserve(1);
        out.put(',');
        indent.write(out, depth);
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
        indent.write(out, depth);
        ++p;
        break;
      }

      case kClose:
        if (closers.empty() || closers.back() != *p) return giveUp();
        closers.pop_back();
        --depth;
        indent.write(out, depth);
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
