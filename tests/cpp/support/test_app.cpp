/*
 * Builds the back end on a data directory reached through QUENDERBY_DATA_DIR. It starts app state
 * with startApp and wraps it in a Router over the command table. ok and fails call a command
 * through that router. Each records a non-fatal gtest failure when the outcome is not the expected
 * one, and returns the reply value either way.
 */
#include "support/test_app.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/startup.h"

namespace qd::test {

// Members are destroyed in reverse order of declaration: router, then state, then env, then
// ownDir. The temporary directory is removed only after the app state is gone.
TestApp::TestApp() : ownDir(std::make_unique<TempDir>()) {
  dataDir = ownDir->path();
  env = std::make_unique<ScopedEnv>("QUENDERBY_DATA_DIR", dataDir.c_str());
  state = startApp(nullptr);
  router = std::make_unique<Router>(*state, commandTable());
}

// Leaves ownDir empty, so the given directory outlives this object; a later TestApp can open the
// same data again.
TestApp::TestApp(const std::string& dir) : dataDir(dir) {
  env = std::make_unique<ScopedEnv>("QUENDERBY_DATA_DIR", dataDir.c_str());
  state = startApp(nullptr);
  router = std::make_unique<Router>(*state, commandTable());
}

Json TestApp::ok(const std::string& command, const Json& args) {
  Reply reply = router->call(command, args);
  EXPECT_TRUE(reply.ok()) << command << " failed: " << dumpJson(reply.value);
  return reply.value;
}

Json TestApp::fails(const std::string& command, const Json& args) {
  Reply reply = router->call(command, args);
  EXPECT_FALSE(reply.ok()) << command << " unexpectedly answered " << dumpJson(reply.value);
  return reply.value;
}

}  // namespace qd::test
