/*
 * Resolves references of the form "#/..." against one JSON document. lookup caches each target by
 * its reference text, misses included. resolve percent-decodes the fragment and walks its JSON
 * Pointer tokens, through objects by key and through arrays by decimal index. follow walks a whole
 * chain of references and stops at a repeat, at more than kMaxChain hops, at an external reference
 * or at a missing target. Each problem goes through noteRef, which reports a given reference text
 * only once.
 */
#include "openapi/ref_resolver.h"

#include <algorithm>

#include "lib/json_access.h"
#include "openapi/openapi_messages.h"

namespace qd::openapi {

namespace {

// Longer chains than this are not written by hand or by any generator.
constexpr int kMaxChain = 64;

// The value of one hex digit in either case, or -1 so the caller keeps a malformed escape as
// literal text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A fragment is URI text: "%7B" in a reference names "{" in a path key.
std::string percentDecoded(std::string_view text) {
  // A '%' that lacks two hex digits after it, as in "%G1" or a '%' at the very end, is copied
  // unchanged.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Unescapes one JSON Pointer token: "~0" becomes "~" and "~1" becomes "/", so "a~1b" names the key
// "a/b"; a "~" before any other character stays as it is.
std::string pointerToken(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '~' && i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
      out += raw[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

}  // namespace

const std::string* RefResolver::refOf(const Json* node) {
  return stringField(node, "$ref");
}

const Json* RefResolver::lookup(std::string_view ref) const {
  // Only fragment references are looked up. A miss is cached as nullptr too, so a broken reference
  // is walked only once.
  if (ref.empty() || ref.front() != '#') return nullptr;
  std::string key(ref);
  auto known = targets_.find(key);
  if (known != targets_.end()) return known->second;
  const Json* target = resolve(ref);
  targets_.emplace(std::move(key), target);
  return target;
}

bool RefResolver::reaches(std::string_view ref, std::string_view member) {
  if (ref.empty() || ref.front() != '#') return false;
  std::string pointer = percentDecoded(ref.substr(1));
  // "#" alone takes the whole document, which counts as reaching any member.
  if (pointer.empty()) return true;
  if (pointer.front() != '/') return false;
  std::string_view rest(pointer);
  rest.remove_prefix(1);
  // Only the first token is compared: "#/components/schemas/A" reaches "components".
  return pointerToken(rest.substr(0, rest.find('/'))) == member;
}

const Json* RefResolver::resolve(std::string_view ref) const {
  std::string pointer = percentDecoded(ref.substr(1));
  const Json* at = &document_;
  if (pointer.empty()) return at;
  if (pointer.front() != '/') return nullptr;
  std::string_view rest(pointer);
  rest.remove_prefix(1);
  while (true) {
    auto slash = rest.find('/');
    std::string token = pointerToken(rest.substr(0, slash));
    if (at->is_object()) {
      at = field(at, token);
    } else if (at->is_array()) {
      if (token.empty() ||
          !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return nullptr;
      }
      // A token longer than nine digits is made out of range instead of being passed to stoul, so
      // "0000000000" fails even though it reads as zero.
      std::size_t index = token.size() > 9 ? at->size() : std::stoul(token);
      at = index < at->size() ? &(*at)[index] : nullptr;
    } else {
      at = nullptr;
    }
    // Stepping into a scalar or a missing member ends the walk with nullptr.
    if (at == nullptr || slash == std::string_view::npos) return at;
    rest.remove_prefix(slash + 1);
  }
}

const Json* RefResolver::follow(const Json* node, std::string_view location) {
  std::vector<const std::string*> chain;
  while (node != nullptr) {
    const std::string* ref = refOf(node);
    if (ref == nullptr) return node;
    bool seen =
        std::any_of(chain.begin(), chain.end(), [&](const std::string* r) { return *r == *ref; });
    // The chain holds the reference texts met so far. A repeated text is a cycle, and a chain
    // already holding kMaxChain references is reported the same way.
    if (seen || static_cast<int>(chain.size()) >= kMaxChain) {
      noteRef(location, msg::kRefCycle, *ref);
      return nullptr;
    }
    chain.push_back(ref);
    // Anything not starting with '#' points at another file, which is never loaded.
    if (ref->empty() || ref->front() != '#') {
      noteRef(location, msg::kExternalRef, *ref);
      return nullptr;
    }
    node = lookup(*ref);
    // A missing target leaves node null, which ends the loop.
    if (node == nullptr) noteRef(location, msg::kMissingRef, *ref);
  }
  return nullptr;
}

void RefResolver::note(std::string_view location, const LocalizedText& message,
                       std::string_view key, std::string_view value) {
  notes_.push_back(
      ConversionNote{std::string(location), message, std::string(key), std::string(value)});
}

void RefResolver::noteRef(std::string_view location, const LocalizedText& message,
                          const std::string& ref) {
  // reported_ is keyed by the reference text alone, so meeting the same broken reference again at
  // another location, or with another message, adds no second note.
  if (!reported_.insert(ref).second) return;
  note(location, message, "ref", ref);
}

}  // namespace qd::openapi
