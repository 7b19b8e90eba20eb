/*
 * Checks importing Postman environments and globals. The environments helper reads every stored
 * environment row, globals first, so the tests can compare rows with the import report. A fresh
 * app already holds one globals row, which is why an imported environment shows up at index 1. A
 * globals document creates no row: its variables are merged by key into that existing row.
 */
#include <gtest/gtest.h>

#include "postman/import_test_support.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace qd::test {
namespace {

// One environments row as read back; postmanRaw is empty when the column is NULL.
struct EnvRow {
  std::string id, name;
  long long sort;
  Json variables;
  std::optional<std::string> postmanRaw;
};

// Orders rows globals first, then by sort position and creation time, so index 0 is the globals
// row.
std::vector<EnvRow> environments(TestApp& app) {
  return app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "SELECT id, name, sort, variables, postman_raw FROM environments "
                        "ORDER BY is_global DESC, sort, created_at");
    std::vector<EnvRow> rows;
    while (q.executeStep()) {
      std::optional<std::string> raw;
      // A NULL column becomes an empty optional rather than an empty string.
      if (!q.getColumn(4).isNull()) raw = q.getColumn(4).getString();
      rows.push_back({q.getColumn(0).getString(), q.getColumn(1).getString(),
                      q.getColumn(2).getInt64(), Json::parse(q.getColumn(3).getString()), raw});
    }
    return rows;
  });
}

Json importText(TestApp& app, const Json& document) {
  return app.ok("import_text", Json{{"text", dumpJson(document)}});
}

// Builds a document that _postman_variable_scope marks as globals; the report names it Globals
// whatever its name.
Json globalsDoc(const Json& values) {
  return Json{
      {"name", "My Workspace Globals"}, {"_postman_variable_scope", "globals"}, {"values", values}};
}

// One Postman variable entry; enabled defaults to true.
Json value(const std::string& key, const std::string& v, bool enabled = true) {
  return Json{{"key", key}, {"value", v}, {"enabled", enabled}};
}

TEST(EnvironmentImport, VariablesFollowTheEnvironmentRules) {
  TestApp app;
  Json report =
      app.ok("import_paths", Json{{"paths", {fixturePath("staging.postman_environment.json")}}});
  ASSERT_EQ(report["environments"].size(), 1u);
  const Json& entry = report["environments"][0];
  auto rows = environments(app);
  ASSERT_EQ(rows.size(), 2u);
  // The report entry names the new row's id and counts 5 variables.
  EXPECT_EQ(dumpJson(entry), dumpJson(Json{{"id", rows[1].id},
                                           {"name", "Staging"},
                                           {"variables", 5},
                                           {"isGlobal", false},
                                           {"source", "staging.postman_environment.json"}}));
  // The first non-global environment gets position 0.
  EXPECT_EQ(rows[1].sort, 0);
  // Keys keep their spaces, and an entry with an empty key is kept. Only the entry that had a
  // description carries one.
  EXPECT_EQ(dumpJson(rows[1].variables),
            R"([{"key":"baseUrl","value":"{{host}}/api","enabled":true,"secret":false},)"
            R"({"key":"token","value":"t0k","enabled":false,"secret":true},)"
            R"({"key":" a ","value":"5","enabled":true,"secret":false},)"
            R"({"key":"empty","value":"","enabled":true,"secret":false,"description":"none"},)"
            R"({"key":"","value":"no key","enabled":true,"secret":false}])");
  // The whole document is kept, so the export can give the Postman id back.
  EXPECT_EQ(*rows[1].postmanRaw,
            dumpJson(Json::parse(readFixture("staging.postman_environment.json"))));

  // The same file again: a second environment of the same name, one position later.
  app.ok("import_paths", Json{{"paths", {fixturePath("staging.postman_environment.json")}}});
  rows = environments(app);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].name, "Staging");
  EXPECT_EQ(rows[2].sort, 1);
}

TEST(EnvironmentImport, BlankNamesAndWrappedEnvironments) {
  TestApp app;
  // The document is wrapped under environment. The import unwraps it, so postman_raw holds only
  // the inner object and drops the outer id.
  Json wrapped = {{"environment", {{"name", "  "}, {"values", {value("k", "v")}}}},
                  {"id", "outer"}};
  Json report = importText(app, wrapped);
  // A name of blanks falls back to the default name.
  EXPECT_EQ(report["environments"][0]["name"], "Untitled environment");
  auto rows = environments(app);
  EXPECT_EQ(*rows[1].postmanRaw,
            R"({"name":"  ","values":[{"key":"k","value":"v","enabled":true}]})");
}

TEST(EnvironmentImport, GlobalsMergeInPlace) {
  TestApp app;
  app.state->db.with([](SQLite::Database& db) {
    // Gives the stored globals another name and entries without enabled or secret flags.
    db.exec(
        "UPDATE environments SET name = 'Shared', variables = "
        "'[{\"key\":\"a\",\"value\":\"1\"},{\"key\":\"b\",\"value\":\"2\"}]' WHERE is_global = 1");
  });
  // b is replaced in place with the imported value and flag, c is appended, and a is left as it
  // was.
  Json report = importText(app, globalsDoc({value("b", "3", false), value("c", "4")}));
  // The report uses the id globals and the name Globals, not the stored name, and counts the 2
  // imported entries.
  EXPECT_EQ(dumpJson(report["environments"][0]), dumpJson(Json{{"id", "globals"},
                                                               {"name", "Globals"},
                                                               {"variables", 2},
                                                               {"isGlobal", true},
                                                               {"source", "Pasted text"}}));
  auto rows = environments(app);
  ASSERT_EQ(rows.size(), 1u);
  // Merging keeps the stored name and stores no Postman text.
  EXPECT_EQ(rows[0].name, "Shared");
  EXPECT_FALSE(rows[0].postmanRaw.has_value());
  EXPECT_EQ(dumpJson(rows[0].variables),
            R"([{"key":"a","value":"1","enabled":true,"secret":false},)"
            R"({"key":"b","value":"3","enabled":false,"secret":false},)"
            R"({"key":"c","value":"4","enabled":true,"secret":false}])");
}

TEST(EnvironmentImport, GlobalsMergeWithinOneRunAndWrapped) {
  TestApp app;
  app.ok("set_language", Json{{"lang", "ru"}});
  // Repeated keys are resolved in order within one run: x is 1, then 2, then the wrapped document
  // sets it to 4 and adds y after it.
  Json first = globalsDoc({value("x", "1"), value("x", "2")});
  Json second = {{"environment", globalsDoc({value("y", "3"), value("x", "4")})}};
  Json report = importText(app, Json::array({first, second}));
  ASSERT_EQ(report["environments"].size(), 2u);
  // Both documents in the run point at the same globals row.
  EXPECT_EQ(report["environments"][0]["id"], report["environments"][1]["id"]);
  EXPECT_EQ(report["environments"][1]["name"], "Глобальные переменные");
  auto rows = environments(app);
  EXPECT_EQ(dumpJson(rows[0].variables),
            R"([{"key":"x","value":"4","enabled":true,"secret":false},)"
            R"({"key":"y","value":"3","enabled":true,"secret":false}])");
}

TEST(EnvironmentImport, UnreadableStoredGlobalsStartEmpty) {
  TestApp app;
  app.state->db.with([](SQLite::Database& db) {
    // Stored variables that are not JSON count as an empty list rather than failing the import.
    db.exec("UPDATE environments SET variables = 'not json' WHERE is_global = 1");
  });
  Json report = importText(app, globalsDoc(Json::array({value("k", "v")})));
  ASSERT_EQ(report["environments"].size(), 1u) << dumpJson(report);
  EXPECT_EQ(dumpJson(environments(app)[0].variables),
            R"([{"key":"k","value":"v","enabled":true,"secret":false}])");
}

// A full data export is a ZIP whose archive.json lists the ids, with one file per collection and
// per environment under folders named after the kind.
TEST(EnvironmentImport, FullDataExportArchive) {
  TestApp app;
  TempDir dir;
  Json index = {{"version", 1},
                {"collection", {{"c1", true}, {"c2", true}}},
                {"environment", {{"e1", true}}}};
  Json coll1 = {
      {"info",
       {{"name", "One"},
        {"_postman_id", "c1"},
        {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
      {"item", Json::array()}};
  Json coll2 = coll1;
  coll2["info"]["name"] = "Two";
  coll2["info"]["_postman_id"] = "c2";
  Json env = {{"id", "e1"}, {"name", "Prod"}, {"values", {value("k", "v")}}};
  writeFile(dir.file("backup.zip"), makeZip({{"archive.json", dumpJson(index)},
                                             {"collection/c1.json", dumpJson(coll1)},
                                             {"collection/c2.json", dumpJson(coll2)},
                                             {"environment/e1.json", dumpJson(env)}}));
  Json report = app.ok("import_paths", Json{{"paths", {dir.file("backup.zip")}}});
  EXPECT_EQ(report["collections"].size(), 2u);
  ASSERT_EQ(report["environments"].size(), 1u);
  // Sources inside an archive are named after the archive and the entry path, joined by ›.
  EXPECT_EQ(report["environments"][0]["source"], "backup.zip › environment/e1.json");
  EXPECT_TRUE(report["skipped"].empty());
  // Each of the four files in the archive counts as a document.
  EXPECT_EQ(report["documents"], 4);
}

}  // namespace
}  // namespace qd::test
