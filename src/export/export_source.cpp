/*
 * Reads a collection or an environment out of the store and reshapes it into the export types.
 * readExportCollection loads the collection row and its flat list of items, and buildTree nests
 * the items under their parents. Each child list keeps the order in which the rows arrived. Fields
 * are moved out of the rows, so the row vectors are left hollow once the tree is built.
 * readExportEnvironment copies a single environment row and throws notFound when no row has the
 * id.
 */
#include "export/export_source.h"

#include <map>

#include "db/collection_store.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "lib/app_error.h"

namespace qd {

namespace {

// Items come in sibling order (sort, then creation); each subtree is assembled before it is moved
// into its parent.
std::vector<ExportItem> buildTree(std::vector<StoredItem>& rows) {
  // Row indexes grouped by parent id; rows with no parent become top-level. A row whose parent id
  // matches no row is never reached by the walk below.
  std::map<std::string, std::vector<std::size_t>> childrenOf;
  std::vector<std::size_t> topLevel;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].parentId) {
      childrenOf[*rows[i].parentId].push_back(i);
    } else {
      topLevel.push_back(i);
    }
  }
  // The lambda recurses by taking itself as its first argument. It moves name and postmanRaw out
  // of the row, so each index must be taken only once. Kind "folder" selects FolderData, and any
  // other kind selects RequestData.
  auto take = [&](auto& self, std::size_t index) -> ExportItem {
    StoredItem& row = rows[index];
    ExportItem item;
    item.name = std::move(row.name);
    if (row.kind == "folder") {
      item.document = FolderData::fromStored(row.data);
    } else {
      item.document = RequestData::fromStored(row.data);
    }
    item.postmanRaw = std::move(row.postmanRaw);
    if (auto it = childrenOf.find(row.id); it != childrenOf.end()) {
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
  CollectionRow row = readCollection(db, collectionId);
  std::vector<StoredItem> items = listCollectionItems(db, collectionId);
  ExportCollection collection;
  collection.name = std::move(row.name);
  collection.data = std::move(row.data);
  collection.postmanRaw = std::move(row.postmanRaw);
  collection.items = buildTree(items);
  return collection;
}

ExportEnvironment readExportEnvironment(SQLite::Database& db, const std::string& environmentId) {
  auto row = findEnvironment(db, environmentId);
  if (!row) throw AppError::notFound("environment", environmentId);
  ExportEnvironment environment;
  environment.name = std::move(row->name);
  environment.isGlobal = row->isGlobal;
  environment.variables = std::move(row->variables);
  environment.postmanRaw = std::move(row->postmanRaw);
  return environment;
}

}  // namespace qd
