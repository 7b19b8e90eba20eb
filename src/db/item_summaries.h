#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

#include "lib/json.h"

namespace qd {

// Item summaries: the tree's lightweight view of a folder or request (id, collectionId, parentId,
// kind, name, sort, method, url, auth). Folders carry their document's auth, read by the database
// (json_extract), so a folder row whose data is not JSON fails the read with the database error;
// no other document text is read.

// Every item of every collection, ordered by sort, then created_at.
Json readItemSummaries(SQLite::Database& db);
// One item; AppError::notFound("item", id) when there is no such row.
Json readItemSummary(SQLite::Database& db, const std::string& id);

}  // namespace qd
