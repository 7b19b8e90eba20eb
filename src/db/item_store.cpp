/*
 * Stores and reads the rows of the items table, the folders and requests of each collection tree.
 * New rows go through ItemInserter, which prepares one INSERT and reuses it: columnsOf turns a
 * document into its kind, method, url and stored text, a missing sort is filled from nextItemSort,
 * and every column is bound without a copy before the step. PreparedItem does that conversion
 * ahead of time for a plan of many rows. When a request body's quoted text appears in both texts,
 * it keeps that text only in data and records where it was cut from the Postman text; writeRaw
 * splices it back at insert time. The readers return places, whole rows or JSON records, and the
 * updates, rename and delete each touch one row by id.
 */
#include "db/item_store.h"

#include <SQLiteCpp/Statement.h>

#include "db/sql_columns.h"
#include "lib/app_error.h"
#include "lib/clock.h"
#include "lib/json_writer.h"
#include "lib/random.h"

namespace qd {

namespace {

// The columns a document decides: kind, method and url (set only for requests) and the stored data
// text. kind points at a string literal, so it never dangles.
struct DocumentColumns {
  const char* kind;
  std::optional<std::string> method;
  std::optional<std::string> url;
  std::string data;
};

// A request gives ("request", its method, its url, its text); every other alternative is read as a
// folder, with NULL method and url.
DocumentColumns columnsOf(const std::variant<FolderData, RequestData>& document) {
  if (const auto* request = std::get_if<RequestData>(&document)) {
    return {"request", request->method, request->url, request->toText()};
  }
  return {"folder", std::nullopt, std::nullopt, std::get<FolderData>(document).toText()};
}

// The row matches only if its kind matches too, so asking for a folder's id as a request fails
// with notFound(kind, id) instead of parsing the wrong document.
template <class Document>
Json readRecord(SQLite::Database& db, const std::string& id, const char* kind) {
  SQLite::Statement query(db,
                          "SELECT id, collection_id, parent_id, name, data FROM items "
                          "WHERE id = ? AND kind = ?");
  query.bind(1, id);
  query.bind(2, kind);
  if (!query.executeStep()) throw AppError::notFound(kind, id);
  Json record = Json::object();
  record["id"] = query.getColumn(0).getString();
  record["collectionId"] = query.getColumn(1).getString();
  record["parentId"] = textOrNull(query, 2);
  record["name"] = query.getColumn(3).getString();
  record["data"] = Document::fromStored(query.getColumn(4).getString()).toJson();
  return record;
}

}  // namespace

// MAX over no rows is NULL, so COALESCE gives 0 for a parent with no children; siblings sorted 0,
// 3 and 7 give 8. "IS ?" rather than "= ?" lets a NULL parent match top-level rows.
std::int64_t nextItemSort(SQLite::Database& db, const std::string& collectionId,
                          const std::optional<std::string>& parentId) {
  SQLite::Statement query(db,
                          "SELECT COALESCE(MAX(sort) + 1, 0) FROM items "
                          "WHERE collection_id = ? AND parent_id IS ?");
  query.bind(1, collectionId);
  bindOptional(query, 2, parentId);
  // An aggregate always yields one row, so the step's result needs no check.
  query.executeStep();
  return query.getColumn(0).getInt64();
}

std::string insertItem(SQLite::Database& db, const NewItem& item) {
  // Prepares a fresh statement on every call; loops should hold one ItemInserter instead.
  return ItemInserter(db).insert(item);
}

ItemInserter::ItemInserter(SQLite::Database& db)
    : db_(db),
      insert_(db,
              "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, "
              "method, url, data, postman_raw, created_at, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

std::string ItemInserter::insert(const NewItem& item) {
  std::string id = ids_.next();
  insert(item, id);
  return id;
}

void ItemInserter::insert(const NewItem& item, const std::string& id) {
  DocumentColumns columns = columnsOf(item.document);
  // A given sort is used as is, even when a sibling already has it; only an empty sort costs the
  // extra sibling query.
  std::int64_t sort = item.sort ? *item.sort : nextItemSort(db_, item.collectionId, item.parentId);
  run({id, item.collectionId, item.parentId, columns.kind, item.name, sort, columns.method,
       columns.url, columns.data, item.postmanRaw});
}

// The prepared item's kind and texts are already final, so no document conversion happens here.
void ItemInserter::insert(const PreparedItem& item, const std::string& id) {
  const std::optional<std::string>* raw = &item.postmanRaw;
  // A body that was cut out is spliced back into joined_, whose room carries over from row to row;
  // joined_ is a member, so raw stays valid through run's step.
  if (item.sharedSize > 0) {
    if (!joined_) joined_.emplace();
    joined_->clear();
    item.writeRaw(*joined_);
    raw = &joined_;
  }
  run({id, item.collectionId, item.parentId, item.kind, item.name, item.sort, item.method, item.url,
       item.data, *raw});
}

// Both created_at and updated_at get the same timestamp, read once before binding.
void ItemInserter::run(const Columns& row) {
  auto now = nowMillis();
  // Every value outlives the step below and is bound again before the next one, so SQLite may
  // read the texts in place instead of copying them.
  insert_.reset();
  insert_.bindNoCopy(1, row.id);
  insert_.bindNoCopy(2, row.collectionId);
  if (row.parentId) {
    insert_.bindNoCopy(3, *row.parentId);
  } else {
    insert_.bind(3);
  }
  insert_.bindNoCopy(4, row.kind);
  insert_.bindNoCopy(5, row.name);
  insert_.bind(6, row.sort);
  bindOptional(insert_, 7, row.method);
  bindOptional(insert_, 8, row.url);
  insert_.bindNoCopy(9, row.data);
  if (row.postmanRaw) {
    insert_.bindNoCopy(10, *row.postmanRaw);
  } else {
    insert_.bind(10);
  }
  insert_.bind(11, now);
  insert_.bind(12, now);
  // SQLiteCpp throws on a failed step, such as a foreign-key or duplicate-id error, and then no
  // row is added.
  insert_.exec();
}

// The NewItem is taken by value so its strings are moved in, not copied. A missing sort becomes 0.
PreparedItem PreparedItem::of(NewItem item) {
  DocumentColumns columns = columnsOf(item.document);
  PreparedItem out;
  out.collectionId = std::move(item.collectionId);
  out.parentId = std::move(item.parentId);
  out.name = std::move(item.name);
  out.kind = columns.kind;
  out.method = std::move(columns.method);
  out.url = std::move(columns.url);
  out.data = std::move(columns.data);
  out.postmanRaw = std::move(item.postmanRaw);
  out.sort = item.sort.value_or(0);
  // Only a request's body is offered for sharing; folders keep their whole Postman text.
  if (const auto* request = std::get_if<RequestData>(&item.document)) {
    out.shareWithData(request->body.raw);
  }
  // Texts written piece by piece keep up to twice their size in room; a plan holds thousands.
  out.data.shrink_to_fit();
  if (out.postmanRaw) out.postmanRaw->shrink_to_fit();
  return out;
}

// The text is searched for as a quoted JSON string, so a body abc is matched as "abc", a whole
// string value in both texts. The first match in each text counts. If either text lacks it,
// nothing changes and sharedSize stays 0.
void PreparedItem::shareWithData(std::string_view text) {
  // Short texts are not worth the search.
  constexpr std::size_t kMinShared = 256;
  if (!postmanRaw || text.size() < kMinShared) return;
  std::string quoted;
  // Leaves room for escapes, about one byte in eight, plus the quotes.
  quoted.reserve(text.size() + text.size() / 8 + 16);
  writeJsonString(quoted, text);
  auto inData = data.find(quoted);
  if (inData == std::string::npos) return;
  auto inRaw = postmanRaw->find(quoted);
  if (inRaw == std::string::npos) return;
  std::string rest;
  rest.reserve(postmanRaw->size() - quoted.size());
  rest.append(*postmanRaw, 0, inRaw);
  rest.append(*postmanRaw, inRaw + quoted.size());
  *postmanRaw = std::move(rest);
  // With a 1000-byte Postman text that holds the 300-byte quoted body at offset 400, 700 bytes
  // remain and rawGapAt is 400; sharedAt is where data holds the same bytes.
  rawGapAt = inRaw;
  sharedAt = inData;
  sharedSize = quoted.size();
}

// The text before the gap, then the shared piece taken from data, then the rest rebuild the
// Postman text byte for byte, because both pieces were equal. When sharedSize is 0 and rawGapAt is
// 0, this copies postmanRaw whole. postmanRaw must be set.
void PreparedItem::writeRaw(std::string& out) const {
  out.reserve(out.size() + postmanRaw->size() + sharedSize);
  out.append(*postmanRaw, 0, rawGapAt);
  out.append(data, sharedAt, sharedSize);
  out.append(*postmanRaw, rawGapAt);
}

std::optional<std::string> PreparedItem::storedRaw() const {
  if (!postmanRaw) return std::nullopt;
  std::string out;
  writeRaw(out);
  return out;
}

// The shared piece is counted once for data and once more for the Postman text, because the stored
// Postman text holds it in full.
std::size_t PreparedItem::textBytes() const {
  return data.size() + (postmanRaw ? postmanRaw->size() + sharedSize : 0);
}

// Matches on id alone, whatever the kind; an unknown id gives nothing.
std::optional<ItemPlace> findItemPlace(SQLite::Database& db, const std::string& id) {
  SQLite::Statement query(
      db, "SELECT id, collection_id, parent_id, kind, name, sort FROM items WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return ItemPlace{query.getColumn(0).getString(), query.getColumn(1).getString(),
                   optionalText(query, 2),         query.getColumn(3).getString(),
                   query.getColumn(4).getString(), query.getColumn(5).getInt64()};
}

// Every nesting level comes back in one list, and parent_id lets callers rebuild the tree. Equal
// sorts fall back to creation order.
std::vector<StoredItem> listCollectionItems(SQLite::Database& db, const std::string& collectionId) {
  SQLite::Statement query(db,
                          "SELECT id, parent_id, kind, name, sort, data, postman_raw FROM items "
                          "WHERE collection_id = ? ORDER BY sort, created_at");
  query.bind(1, collectionId);
  std::vector<StoredItem> items;
  while (query.executeStep()) {
    items.push_back(StoredItem{query.getColumn(0).getString(), optionalText(query, 1),
                               query.getColumn(2).getString(), query.getColumn(3).getString(),
                               query.getColumn(4).getInt64(), query.getColumn(5).getString(),
                               optionalText(query, 6)});
  }
  return items;
}

Json readRequestRecord(SQLite::Database& db, const std::string& id) {
  return readRecord<RequestData>(db, id, "request");
}

Json readFolderRecord(SQLite::Database& db, const std::string& id) {
  return readRecord<FolderData>(db, id, "folder");
}

// The kind filter makes a folder's id count as no row. The method and url columns are refreshed
// from the document so summaries match it.
bool updateRequest(SQLite::Database& db, const std::string& id, const std::string& name,
                   const RequestData& data) {
  SQLite::Statement update(db,
                           "UPDATE items SET name = ?, method = ?, url = ?, data = ?, "
                           "updated_at = ? WHERE id = ? AND kind = 'request'");
  update.bind(1, name);
  update.bind(2, data.method);
  update.bind(3, data.url);
  update.bind(4, data.toText());
  update.bind(5, nowMillis());
  update.bind(6, id);
  return update.exec() > 0;
}

// Leaves method and url as they are, which stay NULL for folders.
bool updateFolder(SQLite::Database& db, const std::string& id, const std::string& name,
                  const FolderData& data) {
  SQLite::Statement update(db,
                           "UPDATE items SET name = ?, data = ?, updated_at = ? "
                           "WHERE id = ? AND kind = 'folder'");
  update.bind(1, name);
  update.bind(2, data.toText());
  update.bind(3, nowMillis());
  update.bind(4, id);
  return update.exec() > 0;
}

// Renames a row of either kind.
void renameItem(SQLite::Database& db, const std::string& id, const std::string& name) {
  SQLite::Statement update(db, "UPDATE items SET name = ?, updated_at = ? WHERE id = ?");
  update.bind(1, name);
  update.bind(2, nowMillis());
  update.bind(3, id);
  update.exec();
}

// An unknown id deletes nothing and is not an error.
void deleteItem(SQLite::Database& db, const std::string& id) {
  SQLite::Statement remove(db, "DELETE FROM items WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
}

}  // namespace qd
