/*
 * Moves an item with its subtree to a given collection, parent and position in one transaction.
 * moveItem checks that the item and the collection exist. When a parent is given, it checks that
 * the parent is a folder of that collection lying outside the item's subtree. It then rewrites
 * collection_id for the whole subtree if the collection changes, sets the new parent, and
 * renumbers the destination siblings from 0 with the item at the requested index.
 */
#include "db/item_move.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <vector>

#include "db/collection_store.h"
#include "db/database.h"
#include "db/item_store.h"
#include "db/sql_columns.h"
#include "lib/app_error.h"
#include "lib/clock.h"

namespace qd {

namespace {

void checkTargetParent(SQLite::Database& db, const ItemPlace& item, const std::string& collectionId,
                       const std::string& parentId) {
  // A direct self-parent is refused before the target is even looked up.
  if (parentId == item.id) throw AppError::message("A folder cannot be moved into itself");
  auto parent = findItemPlace(db, parentId);
  if (!parent) throw AppError::notFound("item", parentId);
  if (parent->kind != "folder") throw AppError::message("Items can only be moved into folders");
  if (parent->collectionId != collectionId) {
    throw AppError::message("Target folder belongs to another collection");
  }
  // Walk up from the target: meeting the item means the target lies inside its own subtree.
  SQLite::Statement up(db, "SELECT parent_id FROM items WHERE id = ?");
  std::optional<std::string> ancestor = parent->parentId;
  while (ancestor) {
    if (*ancestor == item.id) {
      throw AppError::message("A folder cannot be moved into its own subfolder");
    }
    up.reset();
    up.bind(1, *ancestor);
    // An ancestor id with no row ends the walk instead of failing.
    if (!up.executeStep()) break;
    // A NULL parent_id gives nullopt, which ends the loop once a top-level folder is reached.
    ancestor = optionalText(up, 0);
  }
}

void moveSubtreeToCollection(SQLite::Database& db, const std::string& id,
                             const std::string& collectionId) {
  // The recursive CTE starts at the item and collects every descendant through parent_id. UNION
  // drops rows already seen, so every row in the subtree is relabeled once.
  SQLite::Statement update(
      db,
      "WITH RECURSIVE subtree(id) AS (SELECT ? UNION "
      "SELECT items.id FROM items JOIN subtree ON items.parent_id = subtree.id) "
      "UPDATE items SET collection_id = ? WHERE id IN subtree");
  update.bind(1, id);
  update.bind(2, collectionId);
  update.exec();
}

void renumberSiblings(SQLite::Database& db, const std::string& id, const std::string& collectionId,
                      const std::optional<std::string>& parentId, std::uint64_t index) {
  // The item itself is excluded so that index counts only the other siblings.
  SQLite::Statement query(db,
                          "SELECT id, sort FROM items WHERE collection_id = ? AND parent_id IS ? "
                          "AND id <> ? ORDER BY sort, created_at");
  query.bind(1, collectionId);
  bindOptional(query, 2, parentId);
  query.bind(3, id);
  std::vector<std::pair<std::string, std::int64_t>> siblings;
  while (query.executeStep()) {
    siblings.emplace_back(query.getColumn(0).getString(), query.getColumn(1).getInt64());
  }
  // An index past the end appends: with 3 siblings, index 10 puts the item at position 3.
  auto at = static_cast<std::size_t>(std::min<std::uint64_t>(index, siblings.size()));
  // -1 never equals a position, so the moved item's sort is always written.
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), {id, -1});
  // Rows already at their position are left as they are: the result is the same numbering.
  SQLite::Statement update(db, "UPDATE items SET sort = ? WHERE id = ?");
  for (std::size_t position = 0; position < siblings.size(); ++position) {
    // With sibling sorts 0, 1, 5 and the item inserted at 1, the first sibling keeps 0 and the
    // rest get 2 and 3.
    if (siblings[position].second == static_cast<std::int64_t>(position)) continue;
    update.reset();
    update.bind(1, static_cast<std::int64_t>(position));
    update.bind(2, siblings[position].first);
    update.exec();
  }
}

}  // namespace

void moveItem(SQLite::Database& db, const std::string& id, const std::string& collectionId,
              const std::optional<std::string>& parentId, std::uint64_t index) {
  inTransaction(db, [&] {
    auto item = findItemPlace(db, id);
    if (!item) throw AppError::notFound("item", id);
    if (!collectionExists(db, collectionId)) throw AppError::notFound("collection", collectionId);
    if (parentId) checkTargetParent(db, *item, collectionId, *parentId);
    // The whole subtree is relabeled, not just the item, so descendants stay in the item's
    // collection.
    if (item->collectionId != collectionId) moveSubtreeToCollection(db, id, collectionId);
    SQLite::Statement update(db, "UPDATE items SET parent_id = ?, updated_at = ? WHERE id = ?");
    bindOptional(update, 1, parentId);
    update.bind(2, nowMillis());
    update.bind(3, id);
    update.exec();
    // Only the destination siblings are renumbered; the siblings at the old place keep their
    // numbers.
    renumberSiblings(db, id, collectionId, parentId, index);
  });
}

}  // namespace qd
