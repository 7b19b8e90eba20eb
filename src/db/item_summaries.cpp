#include "db/item_summaries.h"

#include <SQLiteCpp/Statement.h>

#include <unordered_map>

#include "db/documents/auth.h"
#include "db/sql_columns.h"
#include "lib/app_error.h"

namespace qd {

namespace {

// CASE keeps json_extract away from request rows: only a folder's document is ever parsed here.
constexpr const char* kSummaryColumns =
    "SELECT id, collection_id, parent_id, kind, name, sort, method, url, "
    "CASE WHEN kind = 'folder' THEN json_extract(data, '$.auth') END FROM items";

// The extracted text read as an Auth; anything that is not one is the default "inherit".
Json folderAuth(const std::string& text) {
  try {
    return Auth::fromJson(parseJson(text)).toJson();
  } catch (const AppError&) {
    return Auth{}.toJson();
  }
}

// Workspaces repeat a handful of folder auth blocks many times; reading each distinct text once
// keeps a large load cheap.
class AuthCache {
 public:
  Json get(const std::string& text) {
    auto it = cache_.find(text);
    if (it != cache_.end()) return it->second;
    Json auth = folderAuth(text);
    if (cache_.size() < 1024) cache_.emplace(text, auth);
    return auth;
  }

 private:
  std::unordered_map<std::string, Json> cache_;
};

Json summaryFromRow(SQLite::Statement& query, AuthCache& auths) {
  Json item = Json::object();
  item["id"] = query.getColumn(0).getString();
  item["collectionId"] = query.getColumn(1).getString();
  item["parentId"] = textOrNull(query, 2);
  item["kind"] = query.getColumn(3).getString();
  item["name"] = query.getColumn(4).getString();
  item["sort"] = query.getColumn(5).getInt64();
  item["method"] = textOrNull(query, 6);
  item["url"] = textOrNull(query, 7);
  auto auth = query.getColumn(8);
  item["auth"] = auth.isNull() ? Json(nullptr) : auths.get(auth.getString());
  return item;
}

}  // namespace

Json readItemSummaries(SQLite::Database& db) {
  SQLite::Statement query(db, std::string(kSummaryColumns) + " ORDER BY sort, created_at");
  AuthCache auths;
  Json items = Json::array();
  while (query.executeStep()) items.push_back(summaryFromRow(query, auths));
  return items;
}

Json readItemSummary(SQLite::Database& db, const std::string& id) {
  SQLite::Statement query(db, std::string(kSummaryColumns) + " WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) throw AppError::notFound("item", id);
  AuthCache auths;
  return summaryFromRow(query, auths);
}

}  // namespace qd
