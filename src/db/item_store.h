#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"
#include "lib/json.h"
#include "lib/random.h"

namespace qd {

// Folders and requests of the collection trees (table `items`). None of these functions locks:
// they take the connection a caller already holds (Db::with), so an import can run many of them
// inside its own transaction.

// A new folder or request. The importer fills postmanRaw and sort (its own positions); the page's
// creations leave both empty, and sort then comes after the largest among the siblings.
struct NewItem {
  std::string collectionId;
  std::optional<std::string> parentId;  // nothing: the collection's top level
  std::string name;
  std::variant<FolderData, RequestData> document;
  std::optional<std::string> postmanRaw;
  std::optional<std::int64_t> sort;
};

// Inserts the row (request rows copy the document's method and url) and returns its new id.
// A collectionId or parentId that names no row fails with the database's foreign-key error.
std::string insertItem(SQLite::Database& db, const NewItem& item);

// A new item worked out ahead of its insert, its document already in the text stored: a plan of
// thousands of rows then holds their text alone, not each document's every field.
struct PreparedItem {
  std::string collectionId;
  std::optional<std::string> parentId;
  std::string name;
  const char* kind = "request";  // or "folder"
  std::optional<std::string> method;
  std::optional<std::string> url;
  std::string data;
  // A request's body text is often most of both texts; the plan holds it once, in data, and the
  // stored text gets it back when written.
  std::optional<std::string> postmanRaw;
  std::int64_t sort = 0;

  // item's sort must be given.
  static PreparedItem of(NewItem item);

  // The Postman text as it is stored.
  std::optional<std::string> storedRaw() const;
  // The bytes the row's two texts take when stored.
  std::size_t textBytes() const;

 private:
  friend class ItemInserter;
  // Where in postmanRaw the piece of data at [sharedAt, sharedAt + sharedSize) was cut out.
  std::size_t rawGapAt = 0;
  std::size_t sharedAt = 0;
  std::size_t sharedSize = 0;
  void shareWithData(std::string_view text);
  void writeRaw(std::string& out) const;
};

// insertItem for many rows in a row: the statement is prepared once, which an import of tens of
// thousands of requests notices. Must not outlive db.
class ItemInserter {
 public:
  explicit ItemInserter(SQLite::Database& db);
  std::string insert(const NewItem& item);
  // With an id chosen beforehand (an import plans its rows before it takes the lock).
  void insert(const NewItem& item, const std::string& id);
  void insert(const PreparedItem& item, const std::string& id);

 private:
  // One row's values, each read in place.
  struct Columns {
    const std::string& id;
    const std::string& collectionId;
    const std::optional<std::string>& parentId;
    const char* kind;
    const std::string& name;
    std::int64_t sort;
    const std::optional<std::string>& method;
    const std::optional<std::string>& url;
    const std::string& data;
    const std::optional<std::string>& postmanRaw;
  };
  void run(const Columns& row);

  SQLite::Database& db_;
  SQLite::Statement insert_;
  UuidBatch ids_;
  // A prepared row's Postman text put back together, its room kept from row to row.
  std::optional<std::string> joined_;
};

// One more than the largest sort among the siblings (NULL parent matching NULL), or 0.
std::int64_t nextItemSort(SQLite::Database& db, const std::string& collectionId,
                          const std::optional<std::string>& parentId);

// Where an item stands in its tree, without its document.
struct ItemPlace {
  std::string id;
  std::string collectionId;
  std::optional<std::string> parentId;
  std::string kind;  // "folder" or "request"
  std::string name;
  std::int64_t sort = 0;
};
std::optional<ItemPlace> findItemPlace(SQLite::Database& db, const std::string& id);

// A whole stored row, document text as stored, for whole-collection readers (variable usage,
// export).
struct StoredItem {
  std::string id;
  std::optional<std::string> parentId;
  std::string kind;
  std::string name;
  std::int64_t sort = 0;
  std::string data;
  std::optional<std::string> postmanRaw;
};
// Every item of one collection, ordered by sort, then created_at.
std::vector<StoredItem> listCollectionItems(SQLite::Database& db, const std::string& collectionId);

// Request and folder records ({id, collectionId, parentId, name, data}); the document is read
// leniently. AppError::notFound("request"/"folder", id) when no row of that kind has the id.
Json readRequestRecord(SQLite::Database& db, const std::string& id);
Json readFolderRecord(SQLite::Database& db, const std::string& id);

// Replace name and document of a row of that kind; false when no such row exists.
bool updateRequest(SQLite::Database& db, const std::string& id, const std::string& name,
                   const RequestData& data);
bool updateFolder(SQLite::Database& db, const std::string& id, const std::string& name,
                  const FolderData& data);

// An id that names no row changes nothing and is not an error.
void renameItem(SQLite::Database& db, const std::string& id, const std::string& name);
// The database's cascades remove the subtree.
void deleteItem(SQLite::Database& db, const std::string& id);

}  // namespace qd
