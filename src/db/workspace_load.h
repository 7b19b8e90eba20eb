#pragma once

#include <SQLiteCpp/Database.h>

#include "lib/json.h"

namespace qd {

// The whole workspace as the page loads it: {collections, items, environments}. Items are
// summaries (no documents but the folders' auth); collection documents travel whole.
Json loadWorkspace(SQLite::Database& db);

}  // namespace qd
