#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/language.h"

namespace qd::postman {

// Inputs of at least this many bytes are written through a rollback journal instead of the WAL
// (see import_run.cpp); the database is back in WAL mode when the run returns.
inline constexpr std::uint64_t kLargeImportBytes = 8ull * 1024 * 1024;

// One import run each: a single transaction on db (the caller holds the database lock), committed
// when the run ends and rolled back when a database error aborts it. Returns the report; every
// problem of a single input becomes a report line, only database errors are thrown.
Json importPaths(SQLite::Database& db, Lang lang, const std::vector<std::string>& paths);
Json importText(SQLite::Database& db, Lang lang, std::string_view text);

}  // namespace qd::postman
