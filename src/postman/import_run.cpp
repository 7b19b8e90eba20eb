#include "postman/import_run.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "db/collection_store.h"
#include "db/database.h"
#include "db/item_store.h"
#include "postman/environment_import.h"
#include "postman/import_messages.h"
#include "postman/import_sources.h"

namespace qd::postman {

namespace {

// A large import writes tens of thousands of pages. In WAL mode each is written twice, to the log
// and again by the checkpoint that follows the commit, with system calls per frame; a rollback
// journal writes new pages once, straight into the database file, and the commit is on disk when
// it returns. New pages need no journal, so a smaller page cache only writes them out sooner, and
// the memory it does not fill never has to be faulted in. The connection goes back to WAL and to
// its own cache size as soon as the run ends, failed or not.
class LargeImportSettings {
 public:
  LargeImportSettings(SQLite::Database& db, std::uint64_t inputBytes) : db_(db) {
    if (inputBytes < kLargeImportBytes) return;
    if (db_.execAndGet("PRAGMA journal_mode").getString() != "wal") return;
    // Another connection reading the file keeps it in WAL; the run then simply stays there
    // rather than waiting for it.
    int timeout = db_.execAndGet("PRAGMA busy_timeout").getInt();
    db_.setBusyTimeout(0);
    try {
      switched_ = db_.execAndGet("PRAGMA journal_mode = DELETE").getString() == "delete";
    } catch (const SQLite::Exception&) {
      switched_ = false;
    }
    db_.setBusyTimeout(timeout);
    if (!switched_) return;
    try {
      cacheSize_ = db_.execAndGet("PRAGMA cache_size").getInt64();
      db_.exec("PRAGMA cache_size = " + std::to_string(kRunCacheSize));
      cacheChanged_ = true;
    } catch (const SQLite::Exception&) {
      // The run only goes a little slower.
    }
  }
  LargeImportSettings(const LargeImportSettings&) = delete;
  LargeImportSettings& operator=(const LargeImportSettings&) = delete;
  ~LargeImportSettings() {
    if (!switched_) return;
    try {
      if (cacheChanged_) db_.exec("PRAGMA cache_size = " + std::to_string(cacheSize_));
    } catch (...) {
      // Only a matter of speed until the next start.
    }
    try {
      db_.exec("PRAGMA journal_mode = WAL");
    } catch (...) {
      // Still a sound database; opening it sets WAL again.
    }
  }

 private:
  // KiB, as SQLite takes a negative size.
  static constexpr std::int64_t kRunCacheSize = -2 * 1024;

  SQLite::Database& db_;
  bool switched_ = false;
  bool cacheChanged_ = false;
  std::int64_t cacheSize_ = 0;
};

// Postman ids of the stored collections, and of those applied so far in this run.
class KnownPostmanIds {
 public:
  explicit KnownPostmanIds(SQLite::Database& db) {
    SQLite::Statement ids(db, "SELECT postman_id FROM collections WHERE postman_id IS NOT NULL");
    while (ids.executeStep()) known_.insert(ids.getColumn(0).getString());
  }
  // True when the id was already known.
  bool mark(const std::string& id) { return !known_.insert(id).second; }

 private:
  std::unordered_set<std::string> known_;
};

void applyCollection(ImportContext& ctx, ItemInserter& items, KnownPostmanIds& known,
                     SQLite::Database& db, PlannedCollection& planned) {
  const auto& postmanId = planned.collection.postmanId;
  planned.entry["duplicate"] = postmanId.has_value() && known.mark(*postmanId);
  insertCollection(db, planned.collection, planned.id);
  // Each row is let go once it is in the database, so the pages SQLite fills take the place of
  // the rows instead of coming on top of them.
  while (!planned.items.empty()) {
    const PlannedItem& item = planned.items.front();
    items.insert(item.item, item.id);
    planned.items.pop_front();
  }
  ctx.addCollection(std::move(planned.entry));
}

// What the rows of a run hold: an API description of a few megabytes plans several times its
// size, so the input alone does not tell a large write.
std::uint64_t textBytes(const std::vector<PlannedWrite>& writes) {
  std::uint64_t bytes = 0;
  for (const auto& write : writes) {
    if (const auto* collection = std::get_if<PlannedCollection>(&write)) {
      for (const auto& planned : collection->items) bytes += planned.item.textBytes();
    }
  }
  return bytes;
}

}  // namespace

ImportContext planPaths(Lang lang, const std::vector<std::string>& paths, const StopSignal* stop) {
  ImportContext ctx(lang, stop);
  for (const auto& path : paths) importPath(ctx, path);
  return ctx;
}

ImportContext planText(Lang lang, std::string_view text, const StopSignal* stop) {
  ImportContext ctx(lang, stop);
  ctx.countInput(text.size());
  importBytes(ctx, ctx.text(msg::kPastedText), text, false, 0);
  return ctx;
}

Json applyImport(SQLite::Database& db, ImportContext& plan) {
  std::vector<PlannedWrite> writes = plan.takeWrites();
  LargeImportSettings journal(db, std::max(plan.inputBytes(), textBytes(writes)));
  return inTransaction(db, [&] {
    KnownPostmanIds known(db);
    ItemInserter items(db);
    for (auto& write : writes) {
      if (auto* collection = std::get_if<PlannedCollection>(&write)) {
        applyCollection(plan, items, known, db, *collection);
      } else if (auto* environment = std::get_if<PlannedEnvironment>(&write)) {
        applyEnvironment(db, plan, *environment);
      } else {
        applyGlobals(db, plan, std::get<PlannedGlobals>(write));
      }
      // Rows of a large collection are many; let each write go once it is in the database.
      write = PlannedGlobals{};
    }
    return plan.report();
  });
}

Json importPaths(SQLite::Database& db, Lang lang, const std::vector<std::string>& paths) {
  ImportContext plan = planPaths(lang, paths);
  return applyImport(db, plan);
}

Json importText(SQLite::Database& db, Lang lang, std::string_view text) {
  ImportContext plan = planText(lang, text);
  return applyImport(db, plan);
}

}  // namespace qd::postman
