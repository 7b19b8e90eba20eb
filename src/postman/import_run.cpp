#include "postman/import_run.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "db/database.h"
#include "postman/import_context.h"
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
  static constexpr std::int64_t kRunCacheSize = -16 * 1024;

  SQLite::Database& db_;
  bool switched_ = false;
  bool cacheChanged_ = false;
  std::int64_t cacheSize_ = 0;
};

template <class F>
Json runImport(SQLite::Database& db, Lang lang, std::uint64_t inputBytes, F&& body) {
  LargeImportSettings journal(db, inputBytes);
  return inTransaction(db, [&] {
    ImportContext ctx(db, lang);
    body(ctx);
    return ctx.report();
  });
}

// Chosen files only: a folder's files are not looked at before the run.
std::uint64_t chosenFileBytes(const std::vector<std::string>& paths) {
  std::uint64_t total = 0;
  for (const auto& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      total += static_cast<std::uint64_t>(info.st_size);
    }
  }
  return total;
}

}  // namespace

Json importPaths(SQLite::Database& db, Lang lang, const std::vector<std::string>& paths) {
  return runImport(db, lang, chosenFileBytes(paths), [&](ImportContext& ctx) {
    for (const auto& path : paths) importPath(ctx, path);
  });
}

Json importText(SQLite::Database& db, Lang lang, std::string_view text) {
  return runImport(db, lang, text.size(), [&](ImportContext& ctx) {
    importBytes(ctx, ctx.text(msg::kPastedText), text, false, 0);
  });
}

}  // namespace qd::postman
