#pragma once

#include <SQLiteCpp/Database.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/language.h"

namespace qd::postman {

// One import run each: a single transaction on db (the caller holds the database lock), committed
// when the run ends and rolled back when a database error aborts it. Returns the report; every
// problem of a single input becomes a report line, only database errors are thrown.
Json importPaths(SQLite::Database& db, Lang lang, const std::vector<std::string>& paths);
Json importText(SQLite::Database& db, Lang lang, std::string_view text);

}  // namespace qd::postman
