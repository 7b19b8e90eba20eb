#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

#include "export/collection_export.h"
#include "export/environment_export.h"

namespace qd {

// Read what an export needs out of the store, on a connection the caller holds locked.
// AppError::notFound("collection"/"environment", id) when no row has the id.
ExportCollection readExportCollection(SQLite::Database& db, const std::string& collectionId);
ExportEnvironment readExportEnvironment(SQLite::Database& db, const std::string& environmentId);

}  // namespace qd
