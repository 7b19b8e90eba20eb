/*
 * Drives the environment commands through the test app and checks both the command replies and the
 * raw variables column in SQLite. A fixed globals environment sorts before created ones, can be
 * renamed but not deleted, and is kept when its id is passed to delete. Variable rows are
 * validated before any write and stored in canonical form. An unreadable stored column lists as
 * empty.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "support/test_app.h"

namespace qd {
namespace {

using test::TestApp;

// Reads the column directly, so tests see the stored text rather than what the commands report.
std::string storedVariables(TestApp& app, const std::string& id) {
  return app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT variables FROM environments WHERE id = ?");
    q.bind(1, id);
    EXPECT_TRUE(q.executeStep());
    return q.getColumn(0).getString();
  });
}

// New environments take sort 0, 1, …; globals, with sort -1, is always listed first by
// load_workspace.
TEST(Environments, CreatedInOrderAfterTheGlobals) {
  TestApp app;
  auto first = app.ok("create_environment", {{"name", "Dev"}});
  auto second = app.ok("create_environment",
                       {{"name", "Prod"}, {"variables", {{{"key", "a"}, {"secret", true}}}}});
  // The id is generated, so the expected text is built around it while still pinning key order.
  EXPECT_EQ(dumpJson(first), R"({"id":")" + first["id"].get<std::string>() +
                                 R"(","name":"Dev","isGlobal":false,"sort":0,"variables":[]})");
  EXPECT_EQ(second["sort"], 1);
  EXPECT_EQ(dumpJson(second["variables"]),
            R"([{"key":"a","value":"","enabled":true,"secret":true}])");
  auto environments = app.ok("load_workspace")["environments"];
  ASSERT_EQ(environments.size(), 3u);
  EXPECT_EQ(environments[0]["id"], "globals");
  EXPECT_EQ(environments[1]["name"], "Dev");
  EXPECT_EQ(environments[2]["name"], "Prod");
}

TEST(Environments, NullVariablesStoreAnEmptyArray) {
  TestApp app;
  // A null variables argument is accepted and stored as an empty array, not as null.
  auto created = app.ok("create_environment", {{"name", "E"}, {"variables", nullptr}});
  EXPECT_EQ(created["variables"], Json::array());
  EXPECT_EQ(storedVariables(app, created["id"]), "[]");
}

TEST(Environments, GlobalsCanBeRenamedButNotDeleted) {
  TestApp app;
  app.ok("create_environment", {{"name", "E"}});
  auto saved =
      app.ok("save_environment", {{"id", "globals"},
                                  {"name", "Everywhere"},
                                  {"variables", {{{"key", "k"}, {"value", "v"}, {"extra", 1}}}}});
  EXPECT_EQ(saved["name"], "Everywhere");
  EXPECT_EQ(saved["isGlobal"], true);
  EXPECT_EQ(storedVariables(app, "globals"),
            R"([{"key":"k","value":"v","enabled":true,"secret":false}])");
  // Deleting globals or an unknown id is not an error; both reply null and change nothing.
  EXPECT_EQ(app.ok("delete_environment", {{"id", "globals"}}), nullptr);
  EXPECT_EQ(app.ok("delete_environment", {{"id", "unknown"}}), nullptr);
  auto environments = app.ok("load_workspace")["environments"];
  ASSERT_EQ(environments.size(), 2u);
  EXPECT_EQ(environments[0]["name"], "Everywhere");
  // Globals keeps its sort of -1 after the rename.
  EXPECT_EQ(environments[0]["sort"], -1);
}

TEST(Environments, DeleteRemovesAnOrdinaryEnvironment) {
  TestApp app;
  auto id = app.ok("create_environment", {{"name", "E"}})["id"];
  app.ok("delete_environment", {{"id", id}});
  EXPECT_EQ(app.ok("load_workspace")["environments"].size(), 1u);
}

TEST(Environments, SaveOfAMissingIdIsNotFound) {
  TestApp app;
  EXPECT_EQ(
      app.fails("save_environment", {{"id", "nope"}, {"name", "x"}, {"variables", Json::array()}}),
      "Not found: environment nope");
}

TEST(Environments, WrongTypedRowsFailBeforeAnythingIsWritten) {
  TestApp app;
  auto id = app.ok("create_environment", {{"name", "E"}, {"variables", {{{"key", "k"}}}}})["id"];
  auto error = app.fails("save_environment",
                         {{"id", id}, {"name", "renamed"}, {"variables", {{{"enabled", "no"}}}}});
  EXPECT_EQ(error,
            "Invalid JSON: invalid type: string \"no\", expected a boolean at "
            "`variables[0].enabled`");
  // A JSON string holding "[]" is not an array, and a number is not a row, so both calls fail.
  app.fails("save_environment", {{"id", id}, {"name", "renamed"}, {"variables", "[]"}});
  app.fails("create_environment", {{"name", "X"}, {"variables", {1}}});
  auto environments = app.ok("load_workspace")["environments"];
  ASSERT_EQ(environments.size(), 2u);
  // The environment still has its original name, so none of the failed calls wrote anything.
  EXPECT_EQ(environments[1]["name"], "E");
}

TEST(Environments, UnreadableStoredVariablesListAsEmptyAndSaveCanonically) {
  TestApp app;
  auto id = app.ok("create_environment", {{"name", "E"}})["id"].get<std::string>();
  app.state->db.with([&](SQLite::Database& db) {
    // Corrupts the column behind the app's back to simulate unreadable stored text.
    db.exec("UPDATE environments SET variables = 'garbage' WHERE id = '" + id + "'");
  });
  EXPECT_EQ(app.ok("load_workspace")["environments"][1]["variables"], Json::array());
  app.ok("save_environment", {{"id", id}, {"name", "E"}, {"variables", {{{"key", "x"}}}}});
  EXPECT_EQ(storedVariables(app, id), R"([{"key":"x","value":"","enabled":true,"secret":false}])");
}

}  // namespace
}  // namespace qd
