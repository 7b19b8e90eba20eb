#pragma once

#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

#include "lib/json.h"

namespace qd {

// Column readers shared by the store's queries. NULL becomes nothing / JSON null rather than the
// empty text SQLiteCpp would give.
inline std::optional<std::string> optionalText(const SQLite::Statement& query, int column) {
  auto value = query.getColumn(column);
  if (value.isNull()) return std::nullopt;
  return value.getString();
}

inline Json textOrNull(const SQLite::Statement& query, int column) {
  auto value = query.getColumn(column);
  if (value.isNull()) return Json(nullptr);
  return Json(value.getString());
}

// Binds text, or NULL for nothing.
inline void bindOptional(SQLite::Statement& query, int index, const std::optional<std::string>& v) {
  if (v) {
    query.bind(index, *v);
  } else {
    query.bind(index);
  }
}

}  // namespace qd
