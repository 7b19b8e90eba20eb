/*
 * Duplicates an item and its subtree inside one transaction. duplicateItem first shifts the later
 * siblings to free the slot after the source. RowCopier then inserts the top copy with a localized
 * name and the source's sort plus one. It walks the source tree depth-first, pairing each source
 * row with its copy so that children land under the right new parent. RowCopier's two prepared
 * statements are reused for every row.
 */
#include "db/item_duplicate.h"

#include <SQLiteCpp/Statement.h>

#include <utility>
#include <vector>

#include "db/database.h"
#include "db/item_store.h"
#include "db/sql_columns.h"
#include "lib/app_error.h"
#include "lib/clock.h"
#include "lib/random.h"

namespace qd {

namespace {

constexpr LocalizedText kCopyName{"{name} Copy", "{name} (копия)"};

// Copies one row as stored; the name and sort of the source are kept when none is given.
class RowCopier {
 public:
  // The INSERT copies every stored column from the source row by id. A NULL ?3 or ?4 keeps the
  // source's name or sort, and ?5 sets both timestamps.
  explicit RowCopier(SQLite::Database& db)
      : insert_(db,
                "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, "
                "data, postman_raw, created_at, updated_at) "
                "SELECT ?1, collection_id, ?2, kind, COALESCE(?3, name), COALESCE(?4, sort), "
                "method, url, data, postman_raw, ?5, ?5 FROM items WHERE id = ?6"),
        children_(db, "SELECT id FROM items WHERE parent_id = ? ORDER BY sort, created_at") {}

  std::string copy(const std::string& sourceId, const std::optional<std::string>& parentId,
                   const std::optional<std::string>& name, std::optional<std::int64_t> sort) {
    std::string id = newUuid();
    // reset lets the one prepared statement run again for each copied row.
    insert_.reset();
    insert_.bind(1, id);
    bindOptional(insert_, 2, parentId);
    bindOptional(insert_, 3, name);
    if (sort) {
      insert_.bind(4, *sort);
    } else {
      // bind with no value binds NULL, so COALESCE keeps the source's sort.
      insert_.bind(4);
    }
    insert_.bind(5, nowMillis());
    insert_.bind(6, sourceId);
    insert_.exec();
    return id;
  }

  std::vector<std::string> children(const std::string& parentId) {
    children_.reset();
    children_.bind(1, parentId);
    std::vector<std::string> ids;
    while (children_.executeStep()) ids.push_back(children_.getColumn(0).getString());
    return ids;
  }

 private:
  SQLite::Statement insert_;
  SQLite::Statement children_;
};

}  // namespace

std::string duplicateItem(SQLite::Database& db, const std::string& id, Lang lang) {
  return inTransaction(db, [&] {
    auto item = findItemPlace(db, id);
    if (!item) throw AppError::notFound("item", id);

    // Siblings sorted after the source move up by one, so sort + 1 is free for the copy. IS lets a
    // NULL parent match top-level rows.
    SQLite::Statement makeRoom(db,
                               "UPDATE items SET sort = sort + 1 WHERE collection_id = ? "
                               "AND parent_id IS ? AND sort > ?");
    makeRoom.bind(1, item->collectionId);
    bindOptional(makeRoom, 2, item->parentId);
    makeRoom.bind(3, item->sort);
    makeRoom.exec();

    RowCopier copier(db);
    std::string copyId = copier.copy(id, item->parentId,
                                     render(kCopyName, lang, "name", item->name), item->sort + 1);
    // Depth-first with an explicit stack: a deep tree must not exhaust the thread's stack.
    std::vector<std::pair<std::string, std::string>> pending{{id, copyId}};
    while (!pending.empty()) {
      auto [sourceParent, copyParent] = std::move(pending.back());
      pending.pop_back();
      for (const auto& child : copier.children(sourceParent)) {
        // Each child's copy is pushed with its source id, so that child's own children are later
        // placed under the copy.
        pending.emplace_back(child, copier.copy(child, copyParent, std::nullopt, std::nullopt));
      }
    }
    return copyId;
  });
}

}  // namespace qd
