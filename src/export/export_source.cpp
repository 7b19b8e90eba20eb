#include "export/export_source.h"

#include <SQLiteCpp/Statement.h>

#include <map>
#include <optional>

#include "lib/app_error.h"

namespace qd {

namespace {

std::optional<std::string> optionalText(const SQLite::Statement& query, int column) {
  auto value = query.getColumn(column);
  if (value.isNull()) return std::nullopt;
  return value.getString();
}

struct ItemRow {
  std::string id;
  std::optional<std::string> parentId;
  ExportItem item;
};

std::vector<ExportItem> buildTree(std::vector<ItemRow>& rows) {
  // Rows come in sibling order; children are attached deepest-first so every subtree is complete
  // before it is moved into its parent.
  std::map<std::string, std::vector<std::size_t>> childrenOf;
  std::vector<std::size_t> topLevel;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].parentId) {
      childrenOf[*rows[i].parentId].push_back(i);
    } else {
      topLevel.push_back(i);
    }
  }
  auto take = [&](auto& self, std::size_t index) -> ExportItem {
    ExportItem item = std::move(rows[index].item);
    if (auto it = childrenOf.find(rows[index].id); it != childrenOf.end()) {
      for (std::size_t child : it->second) item.children.push_back(self(self, child));
    }
    return item;
  };
  std::vector<ExportItem> out;
  for (std::size_t index : topLevel) out.push_back(take(take, index));
  return out;
}

}  // namespace

ExportCollection readExportCollection(SQLite::Database& db, const std::string& collectionId) {
  ExportCollection collection;
  {
    SQLite::Statement query(db, "SELECT name, data, postman_raw FROM collections WHERE id = ?1");
    query.bind(1, collectionId);
    if (!query.executeStep()) throw AppError::notFound("collection", collectionId);
    collection.name = query.getColumn(0).getString();
    collection.data = CollectionData::fromStored(query.getColumn(1).getString());
    collection.postmanRaw = optionalText(query, 2);
  }

  SQLite::Statement query(db,
                          "SELECT id, parent_id, kind, name, data, postman_raw FROM items "
                          "WHERE collection_id = ?1 ORDER BY sort, created_at");
  query.bind(1, collectionId);
  std::vector<ItemRow> rows;
  while (query.executeStep()) {
    ItemRow row;
    row.id = query.getColumn(0).getString();
    row.parentId = optionalText(query, 1);
    std::string kind = query.getColumn(2).getString();
    row.item.name = query.getColumn(3).getString();
    std::string data = query.getColumn(4).getString();
    if (kind == "folder") {
      row.item.document = FolderData::fromStored(data);
    } else {
      row.item.document = RequestData::fromStored(data);
    }
    row.item.postmanRaw = optionalText(query, 5);
    rows.push_back(std::move(row));
  }
  collection.items = buildTree(rows);
  return collection;
}

ExportEnvironment readExportEnvironment(SQLite::Database& db, const std::string& environmentId) {
  SQLite::Statement query(
      db, "SELECT name, is_global, variables, postman_raw FROM environments WHERE id = ?1");
  query.bind(1, environmentId);
  if (!query.executeStep()) throw AppError::notFound("environment", environmentId);
  ExportEnvironment environment;
  environment.name = query.getColumn(0).getString();
  environment.isGlobal = query.getColumn(1).getInt() != 0;
  environment.variables = variablesFromStored(query.getColumn(2).getString());
  environment.postmanRaw = optionalText(query, 3);
  return environment;
}

}  // namespace qd
