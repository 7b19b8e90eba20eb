#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace qd {

// The key-value store of page settings and state ("settings", "tabs", "ui", "updated-to").
std::optional<std::string> kvGet(SQLite::Database& db, const std::string& key);
void kvSet(SQLite::Database& db, const std::string& key, const std::string& value);
void kvDelete(SQLite::Database& db, const std::string& key);
// The keys that start with `prefix`, in key order (the page keeps one value per open tab).
std::vector<std::string> kvKeys(SQLite::Database& db, const std::string& prefix);

}  // namespace qd
