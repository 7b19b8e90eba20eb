#pragma once

#include <SQLiteCpp/Database.h>

#include "lib/json.h"
#include "postman/import_context.h"

namespace qd::postman {

// Plans a new environment from a Postman environment document, or the merge of a globals document
// into the workspace's globals row.
void importEnvironment(ImportContext& ctx, const Json& document, bool isGlobals);

// Applies planned environment writes on the run's open transaction and appends their report
// entries. Only database errors are thrown.
void applyEnvironment(SQLite::Database& db, ImportContext& ctx, PlannedEnvironment& planned);
void applyGlobals(SQLite::Database& db, ImportContext& ctx, const PlannedGlobals& planned);

}  // namespace qd::postman
