#pragma once

#include <optional>
#include <string_view>

#include "lib/json.h"

namespace qd::postman {

// The folders and requests of a collection are read one at a time while they are stored, not all
// before the first is: a large export then never lives in memory as one tree, and each item's
// tree reuses the memory the previous one gave back. The whole text is still checked first, so a
// broken file is refused before anything is stored.

// The document with the items of its collections left as placeholders. Nothing when the quick
// reader gives up, or when placeholders would stand anywhere but in the `item` arrays of the
// collections the document holds: the caller then parses the text whole, as before.
std::optional<Json> readDocumentLazily(std::string_view text);

// Whether an element of such an `item` array is a placeholder.
bool isItemPlaceholder(const Json& element);
// A placeholder's element read from text (the document's text), with that element's own items
// left as placeholders again.
Json loadItem(std::string_view text, const Json& placeholder);

}  // namespace qd::postman
