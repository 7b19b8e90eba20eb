// Feeds arbitrary bytes to the importer as pasted text, on an in-memory database. Pasted text
// reaches every path of the importer except the file system: ZIP archives (nested too), JSON
// classification, and the collection, environment and globals mappings down to the inserts.
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.h"
#include "lib/json_reader.h"
#include "lib/json_writer.h"
#include "postman/import_run.h"

namespace {

SQLite::Database& database() {
  static std::unique_ptr<SQLite::Database> db = [] {
    auto connection = std::make_unique<SQLite::Database>(
        ":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    connection->exec("PRAGMA foreign_keys = ON");
    qd::migrate(*connection);
    return connection;
  }();
  return *db;
}

// The importer's quick reader and writer must agree with nlohmann on every input: never accept
// what it refuses, never read or write a value differently.
void compareWithNlohmann(std::string_view bytes) {
  std::optional<qd::Json> quick = qd::readJsonQuickly(bytes);
  qd::Json reference;
  try {
    reference = qd::Json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::exception&) {
    if (quick) std::abort();
    return;
  }
  auto text = [](const qd::Json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  if (quick && text(*quick) != text(reference)) std::abort();
  std::string written;
  qd::writeJson(written, reference);
  if (written != text(reference)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SQLite::Database& db = database();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  compareWithNlohmann(bytes);
  // Only database failures may leave an import; none can happen on a healthy in-memory
  // database, so any exception escaping here is a fault and ends the run.
  qd::Lang lang = size > 0 && (data[size - 1] & 1) ? qd::Lang::Ru : qd::Lang::En;
  qd::postman::importText(db, lang, bytes);
  // Start every input from the same small workspace, so runs stay fast and reproducible.
  db.exec(
      "DELETE FROM collections; DELETE FROM environments WHERE is_global = 0; "
      "UPDATE environments SET variables = '[]'");
  return 0;
}
