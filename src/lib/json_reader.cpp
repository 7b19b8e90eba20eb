/*
 * Turns well-formed JSON text into Json values on a fast path. At the first thing it does not
 * handle, it throws GiveUp, the public functions return nothing, and the caller falls back to
 * nlohmann. QuickReader walks p_ through the text once. Arrays and objects push their children
 * onto the shared stacks values_ and keys_ and move them into exact-size containers at their
 * closing bracket. With a JsonDeferral, object elements of arrays under the chosen key are only
 * checked by skipValue and become binary placeholders holding their offset and length in the whole
 * text. readDeferred later reads such a span with part() on a new reader over the same text.
 */
#include "lib/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/json_scan.h"
#include "lib/utf8.h"

namespace qd {

namespace {

// Thrown whenever the quick reader gives up; the caller falls back to nlohmann.
struct GiveUp {};

// The binary subtype that marks a placeholder; isDeferredJson also checks the size, so other
// binary values are not taken for one.
constexpr std::uint8_t kPlaceholderSubtype = 0x7e;

// Objects with more members than this look their keys up in a hash table while being built.
constexpr std::size_t kLinearKeyLimit = 16;

// A reader serves one read. Each nesting level truncates values_ and keys_ back to where it found
// them, so both stacks are empty again after a successful document().
class QuickReader {
 public:
  QuickReader(std::string_view text, const JsonDeferral* deferral)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        deferral_(deferral) {}

  // Reads exactly one value with only whitespace around it; text such as "1 2" gives up here.
  // Depth starts at 0, so a top-level container is 1 deep, as JsonDeferral counts.
  Json document() {
    Json value;
    skipSpace();
    readValue(value, 0);
    skipSpace();
    if (p_ != end_) throw GiveUp{};
    return value;
  }

  // The whole of text[offset, offset + length) as one value; placeholders within it still record
  // offsets in the whole text.
  Json part(std::size_t offset, std::size_t length) {
    // Only p_ and end_ are narrowed; begin_ stays at the start of the whole text, so offsets stay
    // as deferredText expects.
    p_ = begin_ + offset;
    end_ = p_ + length;
    return document();
  }

  std::size_t deferredArrays() const { return deferredArrays_; }

 private:
  // Only the four JSON whitespace bytes are skipped; a byte order mark is not, so the read gives
  // up on it.
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Running out of text wherever a character is still needed gives up instead of reading past
  // end_.
  char peek() const {
    if (p_ == end_) throw GiveUp{};
    return *p_;
  }

  // depth counts the containers around out; each container reader gets depth + 1 and refuses
  // anything past kMaxQuickDepth.
  void readValue(Json& out, int depth) {
    switch (peek()) {
      case '{':
        readObject(out, depth + 1);
        return;
      case '[':
        readArray(out, depth + 1);
        return;
      case '"':
        out = readString();
        return;
      case 't':
        literal("true");
        out = true;
        return;
      case 'f':
        literal("false");
        out = false;
        return;
      case 'n':
        literal("null");
        out = nullptr;
        return;
      // Anything else, a stray '}' included, goes to readNumber, which gives up unless it sees '-'
      // or a digit.
      default:
        readNumber(out);
        return;
    }
  }

  void literal(std::string_view word) {
    // The length check comes first, so the comparison never reads past end_; "tru" at the end of
    // the text gives up.
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      throw GiveUp{};
    }
    p_ += word.size();
  }

  // Children are gathered on one shared stack and moved into a vector of the exact size once the
  // closing bracket is seen: no regrowth, no over-allocation in the finished tree.
  void readArray(Json& out, int depth) {
    if (depth > kMaxQuickDepth) throw GiveUp{};
    ++p_;
    skipSpace();
    out = Json::array();
    if (peek() == ']') {
      ++p_;
      return;
    }
    // This array's children start at base on the shared stack; nested containers push above it and
    // pop back before the loop continues.
    std::size_t base = values_.size();
    while (true) {
      Json element;
      readValue(element, depth);
      values_.push_back(std::move(element));
      skipSpace();
      char c = peek();
      // The separator is consumed before it is checked; a wrong one gives up anyway, so p_ need
      // not be restored.
      ++p_;
      if (c == ']') break;
      if (c != ',') throw GiveUp{};
      skipSpace();
    }
    auto& array = out.get_ref<Json::array_t&>();
    // Example: in [1,[2,3],4] the inner array pushes 2 and 3 above 1, moves them out and resizes
    // back, so the outer array moves exactly 1 and 4.
    array.reserve(values_.size() - base);
    for (std::size_t i = base; i < values_.size(); ++i) array.push_back(std::move(values_[i]));
    values_.resize(base);
  }

  void readObject(Json& out, int depth) {
    if (depth > kMaxQuickDepth) throw GiveUp{};
    ++p_;
    skipSpace();
    out = Json::object();
    if (peek() == '}') {
      ++p_;
      return;
    }
    std::size_t base = values_.size();
    std::size_t keyBase = keys_.size();
    while (true) {
      // Every member needs a string key; the empty object was handled above, so a trailing comma
      // such as {"a":1,} gives up here.
      if (peek() != '"') throw GiveUp{};
      keys_.push_back(readString());
      skipSpace();
      if (peek() != ':') throw GiveUp{};
      ++p_;
      skipSpace();
      Json member;
      // Deferral applies only to an array under the chosen key in an object at most
      // deferral_->depth deep; that array is one level deeper than its object.
      if (deferral_ != nullptr && depth <= deferral_->depth && peek() == '[' &&
          keys_.back() == deferral_->key) {
        readDeferredArray(member, depth + 1);
      } else {
        readValue(member, depth);
      }
      // Keys and values are pushed in step, so the n-th value from base pairs with the n-th key
      // from keyBase.
      values_.push_back(std::move(member));
      skipSpace();
      char c = peek();
      ++p_;
      if (c == '}') break;
      if (c != ',') throw GiveUp{};
      skipSpace();
    }
    buildObject(out.get_ref<Json::object_t&>(), base, keyBase);
  }

  // Like readArray, but object elements are only checked and become placeholders that record
  // where their text lies.
  void readDeferredArray(Json& out, int depth) {
    if (depth > kMaxQuickDepth) throw GiveUp{};
    ++p_;
    skipSpace();
    out = Json::array();
    if (peek() == ']') {
      ++p_;
      return;
    }
    auto& array = out.get_ref<Json::array_t&>();
    // Set only when some element became a placeholder, so an array of scalars under the key does
    // not count in deferredArrays_.
    bool deferred = false;
    while (true) {
      Json element;
      if (peek() == '{') {
        const char* start = p_;
        // The element is checked in full, so a placeholder only ever stands for well-formed text.
        skipValue(depth);
        element = placeholder(static_cast<std::size_t>(start - begin_),
                              static_cast<std::size_t>(p_ - start));
        deferred = true;
      } else {
        readValue(element, depth);
      }
      array.push_back(std::move(element));
      skipSpace();
      char c = peek();
      ++p_;
      if (c == ']') break;
      if (c != ',') throw GiveUp{};
      skipSpace();
    }
    if (deferred) ++deferredArrays_;
  }

  // Stores the raw bytes of offset, then length, in the machine's own layout; deferredText copies
  // them back in the same layout.
  static Json placeholder(std::size_t offset, std::size_t length) {
    std::vector<std::uint8_t> bytes(sizeof offset + sizeof length);
    std::memcpy(bytes.data(), &offset, sizeof offset);
    std::memcpy(bytes.data() + sizeof offset, &length, sizeof length);
    return Json::binary(std::move(bytes), kPlaceholderSubtype);
  }

  // Checks one value as readValue would, building nothing.
  void skipValue(int depth) {
    switch (peek()) {
      case '{':
      case '[': {
        // Both container kinds share one loop; object members also need a string key and a colon
        // before their value.
        char close = *p_ == '{' ? '}' : ']';
        bool object = close == '}';
        if (depth + 1 > kMaxQuickDepth) throw GiveUp{};
        ++p_;
        skipSpace();
        if (peek() == close) {
          ++p_;
          return;
        }
        while (true) {
          if (object) {
            if (peek() != '"') throw GiveUp{};
            skipString();
            skipSpace();
            if (peek() != ':') throw GiveUp{};
            ++p_;
            skipSpace();
          }
          skipValue(depth + 1);
          skipSpace();
          char c = peek();
          ++p_;
          if (c == close) return;
          if (c != ',') throw GiveUp{};
          skipSpace();
        }
      }
      case '"':
        skipString();
        return;
      // Numbers and literals are read into a throwaway value, so they get exactly readValue's
      // checks.
      default: {
        Json scalar;
        readValue(scalar, depth);
        return;
      }
    }
  }

  // Members i of values_ from base on have their keys at keyBase + (i - base) in keys_.
  void buildObject(Json::object_t& object, std::size_t base, std::size_t keyBase) {
    // Follows nlohmann's rule for a repeated key: the first occurrence keeps its place and the
    // last value wins. Example: {"a":1,"b":2,"a":3} gives a:3, b:2.
    std::size_t count = values_.size() - base;
    object.reserve(count);
    // Small objects search their members one by one; larger ones find repeated keys through the
    // places table.
    if (count <= kLinearKeyLimit) {
      for (std::size_t i = base; i < values_.size(); ++i) {
        std::string& key = keys_[keyBase + i - base];
        auto same = std::find_if(object.begin(), object.end(),
                                 [&](const auto& entry) { return entry.first == key; });
        if (same != object.end()) {
          // The repeated key's own string stays in keys_ and is dropped by the resize below.
          same->second = std::move(values_[i]);
        } else {
          object.emplace_back(std::move(key), std::move(values_[i]));
        }
      }
    } else {
      // Keys are moved into the reserved object first, so the views stay valid.
      std::unordered_map<std::string_view, std::size_t> places;
      places.reserve(count);
      for (std::size_t i = base; i < values_.size(); ++i) {
        std::string& key = keys_[keyBase + i - base];
        auto found = places.find(key);
        if (found != places.end()) {
          (object.begin() + static_cast<std::ptrdiff_t>(found->second))->second =
              std::move(values_[i]);
        } else {
          object.emplace_back(std::move(key), std::move(values_[i]));
          // The view points at the key the object now owns; the reserve above keeps emplace_back
          // from reallocating, which would leave the views dangling.
          places.emplace(object.back().first, object.size() - 1);
        }
      }
    }
    // Truncating both stacks hands them back to the enclosing level as it found them.
    values_.resize(base);
    keys_.resize(keyBase);
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw GiveUp{};
  }

  // Reads exactly four hex digits, most significant first: "00e9" gives 0xE9.
  char32_t hex4() {
    if (end_ - p_ < 4) throw GiveUp{};
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 4) | static_cast<char32_t>(hexDigit(p_[i]));
    p_ += 4;
    return value;
  }

  // p_ is past the backslash.
  void readEscape(std::string& out) {
    char c = peek();
    ++p_;
    switch (c) {
      case '"':
        out += '"';
        return;
      case '\\':
        out += '\\';
        return;
      case '/':
        out += '/';
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u':
        break;
      default:
        throw GiveUp{};
    }
    char32_t code = hex4();
    // A lone low surrogate gives up, so nlohmann's reader reports it.
    if (code >= 0xDC00 && code <= 0xDFFF) throw GiveUp{};
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') throw GiveUp{};
      p_ += 2;
      char32_t low = hex4();
      if (low < 0xDC00 || low > 0xDFFF) throw GiveUp{};
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, code);
  }

  std::string readString() {
    std::string out;
    scanString<true>(out);
    return out;
  }

  // Skipping reuses scratch_; escapes still go through readEscape and are checked.
  void skipString() {
    scratch_.clear();
    scanString<false>(scratch_);
  }

  // p_ is at the opening quote. Without kKeep only escapes reach out.
  template <bool kKeep>
  void scanString(std::string& out) {
    ++p_;
    const char* chunk = p_;
    while (true) {
      // The text between special bytes is appended as one chunk rather than byte by byte.
      p_ = json_scan::findSpecial(p_, end_);
      if (p_ == end_) throw GiveUp{};
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        if constexpr (kKeep) out.append(chunk, p_);
        ++p_;
        return;
      }
      if (c == '\\') {
        if constexpr (kKeep) out.append(chunk, p_);
        ++p_;
        readEscape(out);
        // After an escape, the next chunk starts just past it.
        chunk = p_;
      } else if (c >= 0x80) {
        std::size_t length = json_scan::utf8Length(p_, end_);
        // utf8Length gives 0 for a malformed sequence; a valid one stays inside the current chunk.
        if (length == 0) throw GiveUp{};
        p_ += length;
      } else {
        throw GiveUp{};  // a raw control character
      }
    }
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  void readNumber(Json& out) {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
      negative = true;
      ++p_;
    }
    // A digit is required first: "+1", ".5" and a bare "-" all give up.
    if (p_ == end_ || !isDigit(*p_)) throw GiveUp{};
    // A leading zero stands alone; in "01" the "1" is left unread and the caller gives up on it.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !isDigit(*p_)) throw GiveUp{};
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !isDigit(*p_)) throw GiveUp{};
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    if (integer) {
      // Negative integers become signed and the others unsigned, matching nlohmann's number types.
      if (negative) {
        std::int64_t value = 0;
        // from_chars fails on overflow, such as 18446744073709551616, and the value then falls
        // through to the double path.
        if (std::from_chars(start, p_, value).ec == std::errc()) {
          out = value;
          return;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(start, p_, value).ec == std::errc()) {
          out = value;
          return;
        }
      }
    }
    // Fractions, exponents and integers too large for 64 bits become doubles; anything that
    // does not convert to a finite double exactly as written is left to nlohmann.
    double value = 0;
    auto [end, ec] = std::from_chars(start, p_, value);
    // end != p_ catches a conversion that stopped early; a result that is not finite, such as
    // 1e400, gives up.
    if (ec != std::errc() || end != p_ || !std::isfinite(value)) throw GiveUp{};
    out = value;
  }

  // The start of the whole text, from which every placeholder offset is measured.
  const char* begin_;
  const char* p_;
  const char* end_;
  const JsonDeferral* deferral_;
  // Arrays that received at least one placeholder; reported as DeferredRead::deferredArrays.
  std::size_t deferredArrays_ = 0;
  // Pending children of all the open containers, innermost on top.
  std::vector<Json> values_;
  std::vector<std::string> keys_;
  // Receives the escapes of skipped strings, which are never kept.
  std::string scratch_;
};

}  // namespace

std::optional<Json> readJsonQuickly(std::string_view text) {
  try {
    return QuickReader(text, nullptr).document();
  } catch (const GiveUp&) {
    return std::nullopt;
  }
}

// The deferral is held by pointer only for the length of this call.
std::optional<DeferredRead> readJsonDeferring(std::string_view text, const JsonDeferral& deferral) {
  try {
    QuickReader reader(text, &deferral);
    Json value = reader.document();
    return DeferredRead{std::move(value), reader.deferredArrays()};
  } catch (const GiveUp&) {
    return std::nullopt;
  }
}

bool isDeferredJson(const Json& value) {
  if (!value.is_binary()) return false;
  const auto& bytes = value.get_binary();
  // The size check ensures deferredText can copy both stored numbers out of it.
  return bytes.has_subtype() && bytes.subtype() == kPlaceholderSubtype &&
         bytes.size() == 2 * sizeof(std::size_t);
}

// text must be the same buffer the placeholder was read from, since the stored offset is measured
// from its start.
std::string_view deferredText(std::string_view text, const Json& placeholder) {
  const auto& bytes = placeholder.get_binary();
  std::size_t offset = 0, length = 0;
  std::memcpy(&offset, bytes.data(), sizeof offset);
  std::memcpy(&length, bytes.data() + sizeof offset, sizeof length);
  return text.substr(offset, length);
}

std::optional<DeferredRead> readDeferred(std::string_view text, const Json& placeholder,
                                         const JsonDeferral& deferral) {
  std::string_view element = deferredText(text, placeholder);
  try {
    QuickReader reader(text, &deferral);
    // The element's offset is recovered from its view into text, so placeholders nested in it
    // again refer to the same text.
    Json value =
        reader.part(static_cast<std::size_t>(element.data() - text.data()), element.size());
    return DeferredRead{std::move(value), reader.deferredArrays()};
  } catch (const GiveUp&) {
    return std::nullopt;
  }
}

}  // namespace qd
