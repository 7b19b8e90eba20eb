#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/random.h"
#include "postman/import_context.h"

namespace qd::postman {

// Plans a collection whose folders and requests arrive one at a time, so a collection converted
// from another format is never held whole: each element can go as soon as it is planned. The
// collection's own settings are read first, its variables and its report entry last.
class CollectionBuilder {
 public:
  // head: the collection object; its items are not read.
  CollectionBuilder(ImportContext& ctx, const Json& head);
  CollectionBuilder(const CollectionBuilder&) = delete;
  CollectionBuilder& operator=(const CollectionBuilder&) = delete;

  // The collection's name, where the locations of its items start.
  const std::string& location() const { return location_; }

  struct Added {
    std::size_t index;  // among the planned items, for place()
    std::string id;
    std::string location;
  };
  // Plans a folder (with whatever items it holds) or a request under parentId at position, as a
  // collection's own items are. Nothing when it was left out with a warning. Throws when the run
  // is stopped.
  std::optional<Added> add(const Json& element, const std::optional<std::string>& parentId,
                           std::int64_t position, const std::string& parentLocation);
  // Plans the elements of an items array in their order, from position 0.
  void addItems(const Json* items, const std::optional<std::string>& parentId,
                const std::string& parentLocation);
  // Gives a planned item another position among its siblings.
  void place(std::size_t index, std::int64_t position);
  // Puts the planned items in the order of their indices in order (all of them, each once), the
  // order in which they are stored.
  void reorder(const std::vector<std::size_t>& order);
  // Plans the collection; collection is the head again, now with its variables.
  void finish(const Json& collection, std::string_view schemaLabel);

 private:
  std::optional<Added> addElement(const Json& element, std::int64_t position,
                                  const std::optional<std::string>& parentId,
                                  const std::string& parentLocation);

  ImportContext& ctx_;
  PlannedCollection planned_;
  UuidBatch ids_;
  std::string location_;
  std::uint64_t folders_ = 0;
  std::uint64_t requests_ = 0;
  std::uint64_t fileReferences_ = 0;
};

// Plans one Postman v2.0/v2.1 collection object with its folders and requests, and its report
// entry. Throws only when the run is stopped. schemaLabel names the format of a collection
// converted from another tool's document; empty, the label comes from the collection's schema.
void importCollection(ImportContext& ctx, const Json& collection,
                      std::string_view schemaLabel = {});

}  // namespace qd::postman
