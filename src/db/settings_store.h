#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace qd {

// The key-value store of page settings and state ("settings", "tabs", "ui", "updated-to").
std::optional<std::string> kvGet(SQLite::Database& db, const std::string& key);
void kvSet(SQLite::Database& db, const std::string& key, const std::string& value);

}  // namespace qd
