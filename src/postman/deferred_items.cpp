#include "postman/deferred_items.h"

#include <algorithm>

#include "lib/json_reader.h"
#include "postman/classify.h"
#include "postman/value_rules.h"

namespace qd::postman {

namespace {

// A collection stands at the top, under "collection", or either of those inside a top-level
// array: objects at most three deep. Items of a folder are members of the folder itself.
constexpr JsonDeferral kDocumentItems{"item", 3};
constexpr JsonDeferral kFolderItems{"item", 1};

bool holdsPlaceholders(const Classified& found) {
  if (found.kind != DocumentKind::Collection) return false;
  const Json* items = member(*found.object, "item");
  return items != nullptr && items->is_array() &&
         std::any_of(items->begin(), items->end(), isDeferredJson);
}

}  // namespace

std::optional<Json> readDocumentLazily(std::string_view text) {
  auto read = readJsonDeferring(text, kDocumentItems);
  if (!read) return std::nullopt;
  // Every array of placeholders must be the items of a collection the import will walk;
  // anything else (an environment with an "item" member, say) would be stored as placeholders.
  std::size_t reachable = 0;
  if (read->value.is_array()) {
    for (const auto& element : read->value) reachable += holdsPlaceholders(classify(element));
  } else {
    reachable += holdsPlaceholders(classify(read->value));
  }
  if (reachable != read->deferredArrays) return std::nullopt;
  return std::move(read->value);
}

bool isItemPlaceholder(const Json& element) {
  return isDeferredJson(element);
}

Json loadItem(std::string_view text, const Json& placeholder) {
  if (auto read = readDeferred(text, placeholder, kFolderItems)) return std::move(read->value);
  // Text the quick reader leaves to nlohmann (it was checked, so this reads).
  return parseJson(deferredText(text, placeholder));
}

}  // namespace qd::postman
