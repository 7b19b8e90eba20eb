#pragma once

#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <string>

#include "db/database.h"
#include "http/http_state.h"
#include "lib/event_hub.h"
#include "lib/language.h"
#include "lib/menu_model.h"
#include "lib/stop_signal.h"
#include "updates/updates.h"

namespace qd {

// Where the native menu goes. The desktop shell installs it in the window; the serve face has no
// native menu. Runs on the thread that answers inline commands; throws on failure.
using MenuInstaller = std::function<void(const MenuBar&)>;

// The shared state every command receives: created once at start-up, never replaced.
struct AppState {
  AppState(Lang lang, std::unique_ptr<Connection> connection, MenuInstaller installMenu)
      : language(lang), db(std::move(connection)), installMenu(std::move(installMenu)) {}
  // The update download reports through `events`, so it stops before the members go away.
  ~AppState() { updates.stop(); }
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  Language language;
  Db db;
  HttpState http;
  Updates updates;
  EventHub events;
  MenuInstaller installMenu;
  // Raised by the Router's shutdown; long jobs (imports, update downloads) give up when they see
  // it.
  StopSignal stopping;
};

}  // namespace qd
