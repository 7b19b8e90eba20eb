/*
 * Brings the back end up: the data directory is resolved and created, the database opened, and the
 * stored language read from that connection before AppState takes ownership of it. The menu is
 * built in that language, and only when an installer was given.
 */
#include "commands/startup.h"

#include "db/settings_store.h"
#include "lib/data_dir.h"
#include "lib/json.h"
#include "lib/lenient_json.h"

namespace qd {

Lang readStartLanguage(SQLite::Database& db) noexcept {
  try {
    auto stored = kvGet(db, "settings");
    if (!stored) return Lang::En;
    auto settings = parseJsonOrNothing(*stored);
    if (!settings || !settings->is_object()) return Lang::En;
    auto it = settings->find("language");
    if (it != settings->end() && it->is_string() && it->get<std::string>() == "ru") return Lang::Ru;
  } catch (...) {
  }
  // Also reached when the store read or parse throws: the empty catch turns any failure into
  // English.
  return Lang::En;
}

std::unique_ptr<AppState> startApp(MenuInstaller installMenu) {
  auto dir = resolveDataDir();
  if (!dir) throw AppError::message("cannot determine the data directory");
  createDataDir(*dir);
  auto connection = openDatabase(*dir);
  Lang lang = readStartLanguage(*connection);
  if (installMenu) installMenu(buildMenu(lang));
  return std::make_unique<AppState>(lang, std::move(connection), std::move(installMenu));
}

}  // namespace qd
