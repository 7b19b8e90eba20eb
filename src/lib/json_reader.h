#pragma once

#include <optional>
#include <string_view>

#include "lib/json.h"
#include "lib/json_depth.h"

namespace qd {

// A quick reader for well-formed text, giving the same value nlohmann's reader would: key order
// kept, a repeated key keeps its first place and takes its last value, non-negative integers
// unsigned, negative ones signed, integers out of range and fractions as doubles.
//
// It gives nothing for anything else (any error, a byte order mark, nesting deeper than
// kMaxQuickDepth, a number it cannot convert exactly): the caller then asks nlohmann, whose error
// message and position are the ones the user sees. It never accepts text nlohmann refuses.
std::optional<Json> readJsonQuickly(std::string_view text);

inline constexpr int kMaxQuickDepth = static_cast<int>(kMaxJsonDepth);

// Reading a large document a part at a time: object elements of arrays held by member `key` of
// objects nested at most `depth` deep (a top-level object is 1 deep) are checked like everything
// else but not built. Each becomes a placeholder (a binary value) recording where its text lies,
// built later by readDeferred from the same text. Whoever reads such a tree must know where
// placeholders may stand; everything else reads it as ordinary JSON.
struct JsonDeferral {
  std::string_view key;
  int depth = 1;
};

struct DeferredRead {
  Json value;
  std::size_t deferredArrays = 0;  // arrays holding at least one placeholder
};

// readJsonQuickly with placeholders; nothing under the same conditions.
std::optional<DeferredRead> readJsonDeferring(std::string_view text, const JsonDeferral& deferral);
bool isDeferredJson(const Json& value);
// The placeholder's element's text within text (the text it was read from).
std::string_view deferredText(std::string_view text, const Json& placeholder);
// Builds the placeholder's element, deferring again by deferral. Nothing where the quick reader
// gives up; the element's text is then still well-formed JSON for parseJson.
std::optional<DeferredRead> readDeferred(std::string_view text, const Json& placeholder,
                                         const JsonDeferral& deferral);

}  // namespace qd
