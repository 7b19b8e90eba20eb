#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/collection_store.h"
#include "db/documents/variable.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "lib/json.h"

namespace qd::postman {

// What an import run writes, worked out before the database lock is taken: reading, unpacking,
// parsing and mapping are the slow part and need no database, so only the inserts of the finished
// rows wait for the lock. A new kind of source plugs in by producing these writes.

struct PlannedItem {
  std::string id;     // chosen while planning, so children can name their parent
  PreparedItem item;  // its collectionId is the planned collection's id
};

// One collection with all its folders and requests, parents before their children.
struct PlannedCollection {
  std::string id;
  NewCollection collection;
  // Not a vector: growing one of thousands would hold the old and the new array at once, and
  // applying lets each row go as soon as it is inserted.
  std::deque<PlannedItem> items;
  // The report entry; whether it is a duplicate is settled against the stored ids when applied.
  Json entry;
};

struct PlannedEnvironment {
  NewEnvironment environment;
  Json entry;  // the report entry; its "id" is filled in when applied
};

// A globals document: merged into the workspace's globals row when applied.
struct PlannedGlobals {
  std::vector<Variable> variables;
  std::string source;
};

using PlannedWrite = std::variant<PlannedCollection, PlannedEnvironment, PlannedGlobals>;

}  // namespace qd::postman
