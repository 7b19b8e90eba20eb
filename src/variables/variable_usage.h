#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/documents/collection_data.h"
#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"
#include "lib/json.h"

namespace qd {

// How often a collection uses a {{name}}: count is every reference across the scanned texts,
// items the number of documents that use it at least once.
struct VariableUsage {
  std::string name;
  std::uint64_t count = 0;
  std::uint64_t items = 0;

  Json toJson() const;  // {name, count, items}
};

// Counts references document by document. Only what a send could use is scanned: enabled rows
// (path variables whatever their state), the body of the current mode and the auth of the
// current type.
class VariableUsageCounter {
 public:
  void add(const CollectionData& collection);
  void add(const FolderData& folder);
  void add(const RequestData& request);

  // Ordered by items descending, then name in byte order.
  std::vector<VariableUsage> result() const;

 private:
  void addDocument(const std::vector<const std::string*>& texts);

  std::vector<VariableUsage> usage_;
  std::unordered_map<std::string, std::size_t> positions_;  // name -> index into usage_
};

}  // namespace qd
