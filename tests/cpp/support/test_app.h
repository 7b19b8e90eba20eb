#pragma once

#include <memory>
#include <string>

#include "commands/app_state.h"
#include "commands/router.h"
#include "support/temp_dir.h"

namespace qd::test {

// A whole back end on a temporary data directory, reached through the Router as the page would.
struct TestApp {
  TestApp();
  explicit TestApp(const std::string& dataDir);

  // Calls a command with JSON argument text and expects success; returns the JSON result.
  Json ok(const std::string& command, const Json& args = Json::object());
  // Calls a command and expects failure; returns the error value (usually a string).
  Json fails(const std::string& command, const Json& args = Json::object());

  std::unique_ptr<TempDir> ownDir;
  std::string dataDir;
  std::unique_ptr<ScopedEnv> env;
  std::unique_ptr<AppState> state;
  std::unique_ptr<Router> router;
};

}  // namespace qd::test
