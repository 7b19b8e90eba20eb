#pragma once

#include <SQLiteCpp/Database.h>

#include <memory>

#include "commands/app_state.h"

namespace qd {

// Brings the back end up in its fixed order: data directory, database, start-up language, menu,
// shared state. The first failure throws; nothing may be answered before this returns.
std::unique_ptr<AppState> startApp(MenuInstaller installMenu);

// Russian only when the stored "settings" text is a JSON object whose "language" is "ru".
// Never fails: any trouble reads as English.
Lang readStartLanguage(SQLite::Database& db) noexcept;

}  // namespace qd
