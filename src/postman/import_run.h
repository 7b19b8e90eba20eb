#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/language.h"
#include "lib/stop_signal.h"
#include "postman/import_context.h"

namespace qd::postman {

// Runs that read or store at least this many bytes are written through a rollback journal instead
// of the WAL (see import_run.cpp); the database is back in WAL mode when the run returns.
inline constexpr std::uint64_t kLargeImportBytes = 8ull * 1024 * 1024;

// One import run in two steps. Planning reads the files and archives, parses and maps every
// document into finished rows, and needs no database, so it runs without the database lock.
// Applying writes those rows in one transaction on db (the caller holds the lock), committed when
// it ends and rolled back when a database error aborts it, and returns the report. Every problem
// of a single input becomes a report line; only database errors, and a raised stop signal while
// planning, are thrown.
ImportContext planPaths(Lang lang, const std::vector<std::string>& paths,
                        const StopSignal* stop = nullptr);
ImportContext planText(Lang lang, std::string_view text, const StopSignal* stop = nullptr);
Json applyImport(SQLite::Database& db, ImportContext& plan);

// Both steps at once, on a connection the caller already holds.
Json importPaths(SQLite::Database& db, Lang lang, const std::vector<std::string>& paths);
Json importText(SQLite::Database& db, Lang lang, std::string_view text);

}  // namespace qd::postman
