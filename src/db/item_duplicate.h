#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

#include "lib/language.h"

namespace qd {

// Copies an item with its whole subtree right after itself, in one transaction, and returns the
// copy's id. The copy is named "{name} Copy" ("{name} (копия)") in lang; the copied descendants
// keep their names and sort numbers. Rows are copied as stored (documents and Postman text
// unchanged) with new ids and fresh timestamps. The siblings after the source move down by one.
// Fails with the not-found error of kind "item".
std::string duplicateItem(SQLite::Database& db, const std::string& id, Lang lang);

}  // namespace qd
