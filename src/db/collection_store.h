#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/documents/collection_data.h"
#include "lib/json.h"

namespace qd {

// Collections (table `collections`). None of these functions locks: they take the connection a
// caller already holds, so an import can call them inside its own transaction.

struct NewCollection {
  std::string name;
  CollectionData data;
  // What a Postman import brought along; NULL for collections made in the program.
  std::optional<std::string> postmanId;
  std::optional<std::string> postmanRaw;
};

// Inserts after the largest sort of all collections (0 for the first) and returns the new id.
std::string insertCollection(SQLite::Database& db, const NewCollection& collection);
// The same with an id chosen beforehand.
void insertCollection(SQLite::Database& db, const NewCollection& collection, const std::string& id);

// A stored collection; the document is read leniently (unreadable text: the default document).
struct CollectionRow {
  std::string id;
  std::string name;
  std::int64_t sort = 0;
  CollectionData data;
  std::optional<std::string> postmanId;
  std::optional<std::string> postmanRaw;

  // The collection record the page receives: id, name, sort, data.
  Json toRecord() const;
};

bool collectionExists(SQLite::Database& db, const std::string& id);
std::optional<CollectionRow> findCollection(SQLite::Database& db, const std::string& id);
// AppError::notFound("collection", id) when missing.
CollectionRow readCollection(SQLite::Database& db, const std::string& id);
// Ordered by sort, then created_at.
std::vector<CollectionRow> listCollections(SQLite::Database& db);

// Replaces name and document; false when no row has that id.
bool updateCollection(SQLite::Database& db, const std::string& id, const std::string& name,
                      const CollectionData& data);
// An id that names no row changes nothing and is not an error.
void renameCollection(SQLite::Database& db, const std::string& id, const std::string& name);
// The database's cascades remove every item of the collection.
void deleteCollection(SQLite::Database& db, const std::string& id);

// Gives each listed collection its position in ids as sort. Unknown ids are skipped (their
// position is still used up), unlisted collections keep theirs. Not one transaction: a failure
// leaves the earlier updates in place. updated_at is not touched.
void reorderCollections(SQLite::Database& db, const std::vector<std::string>& ids);

}  // namespace qd
