#include "db/connection.h"

namespace qd {

StatementLease::~StatementLease() {
  if (statement_ == nullptr) return;
  // tryReset repeats the last step's error, if any; the statement is reusable all the same.
  statement_->tryReset();
  try {
    statement_->clearBindings();
  } catch (...) {
    // Cannot fail on a valid statement; a destructor must not throw in any case.
  }
}

StatementLease Connection::prepared(std::string_view sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    auto statement = std::make_unique<SQLite::Statement>(*this, std::string(sql));
    it = statements_.emplace(std::string(sql), std::move(statement)).first;
  }
  return StatementLease(*it->second);
}

}  // namespace qd
