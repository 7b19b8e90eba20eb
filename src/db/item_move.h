#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qd {

// Moves an item with its subtree under parentId (nothing: the top level) of collectionId, at
// position index among its new siblings (past the end: last), in one transaction; on any failure
// nothing changes. Only the destination's siblings are renumbered (0, 1, 2, ...); the subtree
// keeps its inner links and numbers, and only the moved item's updated_at changes.
// Fails with the not-found errors of kinds "item" and "collection", or with
// "A folder cannot be moved into itself", "Items can only be moved into folders",
// "Target folder belongs to another collection", "A folder cannot be moved into its own subfolder".
void moveItem(SQLite::Database& db, const std::string& id, const std::string& collectionId,
              const std::optional<std::string>& parentId, std::uint64_t index);

}  // namespace qd
