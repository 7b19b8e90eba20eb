#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/documents/collection_data.h"
#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"
#include "lib/json.h"

namespace qd {

inline constexpr const char* kPostmanCollectionSchema =
    "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

// A folder or request as the export needs it, children in tree order.
struct ExportItem {
  std::string name;
  std::variant<FolderData, RequestData> document;
  std::optional<std::string> postmanRaw;
  std::vector<ExportItem> children;
};

// A whole collection read out of the store.
struct ExportCollection {
  std::string name;
  CollectionData data;
  std::optional<std::string> postmanRaw;
  std::vector<ExportItem> items;
};

// The Postman v2.1 collection object: the stored Postman text of every row with the workspace
// laid over it. Item ids are made unique within the result (duplicated requests share their
// source's stored id).
Json exportCollection(const ExportCollection& collection);

}  // namespace qd
