#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qd {

class Connection;

// A statement borrowed from its connection for one use: reset, with its bindings cleared, when
// the lease ends, so it never keeps a read transaction open or leaks values into the next use.
class StatementLease {
 public:
  explicit StatementLease(SQLite::Statement& statement) : statement_(&statement) {}
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;
  StatementLease(StatementLease&& other) noexcept : statement_(other.statement_) {
    other.statement_ = nullptr;
  }
  StatementLease& operator=(StatementLease&&) = delete;
  ~StatementLease();

  SQLite::Statement& operator*() const { return *statement_; }
  SQLite::Statement* operator->() const { return statement_; }

 private:
  SQLite::Statement* statement_;
};

// The one SQLite connection of the back end. It keeps the statements of the busiest paths (every
// send loads the cookie jar and writes a history row) prepared: parsing their SQL again on each
// call cost more than running them.
class Connection : public SQLite::Database {
 public:
  using SQLite::Database::Database;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The statement for `sql`, prepared on first use. One lease per statement at a time: the same
  // SQL must not be leased again while a lease on it is alive.
  StatementLease prepared(std::string_view sql);

 private:
  // Looked up by string_view, so a hit costs no allocation.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>, TextHash, std::equal_to<>>
      statements_;
};

}  // namespace qd
