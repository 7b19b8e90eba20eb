/*
 * Runs the export commands end to end on a workspace filled directly through the store functions,
 * so stored Postman text and sort order can be set. It checks the written file's bytes: two-space
 * indent, raw UTF-8, escaped control characters and no trailing line feed. It also checks that
 * failures leave no file behind, and finally hands the exports to test::postmanToolingAccepts
 * alongside the workspace tree.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/collection_store.h"
#include "db/documents/collection_data.h"
#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"
#include "db/documents/variable.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "export/export_test_support.h"
#include "support/test_app.h"

namespace qd {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  // Binary mode keeps the bytes exact, so line endings and UTF-8 are compared as written.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sorted so that directory listings compare independently of iteration order.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Null means no stored text, a string is used as the stored text itself, and any other JSON is
// dumped compactly.
std::optional<std::string> rawText(const Json& raw) {
  if (raw.is_null()) return std::nullopt;
  return raw.is_string() ? raw.get<std::string>() : dumpJson(raw);
}

// Rows as the workspace stores them: canonical documents, Postman text only where imported.
class Workspace {
 public:
  explicit Workspace(test::TestApp& app) : app_(app) {}

  std::string collection(const std::string& name, const Json& data, const Json& raw = nullptr) {
    return app_.state->db.with([&](SQLite::Database& db) {
      return insertCollection(
          db, NewCollection{name, CollectionData::fromJson(data), std::nullopt, rawText(raw)});
    });
  }

  std::string item(const std::string& collectionId, const std::optional<std::string>& parentId,
                   const std::string& kind, const std::string& name, const Json& data,
                   const Json& raw = nullptr, std::optional<std::int64_t> sort = std::nullopt) {
    // The item starts with an empty request document; kind "folder" swaps in a folder document,
    // and any other kind reads data as a request.
    NewItem item{collectionId, parentId, name, RequestData{}, rawText(raw), sort};
    if (kind == "folder") {
      item.document = FolderData::fromJson(data);
    } else {
      item.document = RequestData::fromJson(data);
    }
    return app_.state->db.with([&](SQLite::Database& db) { return insertItem(db, item); });
  }

  std::string environment(const std::string& name, const Json& variables, const Json& raw) {
    return app_.state->db.with([&](SQLite::Database& db) {
      return insertEnvironment(db,
                               NewEnvironment{name, variablesFromJson(variables), rawText(raw)});
    });
  }

  std::string globalsId() {
    // Dereferences the lookup, so it assumes the workspace always has a globals row.
    return app_.state->db.with([](SQLite::Database& db) { return findGlobals(db)->id; });
  }

 private:
  test::TestApp& app_;
};

TEST(ExportCommands, CollectionFileIsIndentedUtf8WithoutTrailingLineFeed) {
  test::TestApp app;
  Workspace ws(app);
  std::string id = ws.collection("Café ☕", Json::parse(R"({"description": "Grüße\u0001"})"));
  std::string folder = ws.item(id, std::nullopt, "folder", "Zweiter", Json::object(), nullptr, 1);
  ws.item(id, folder, "request", "Innen", Json::parse(R"({"url": "https://ä.test/ö"})"));
  // Sort 1 and 0 put "Erster" before "Zweiter" in the export, despite the insert order.
  ws.item(id, std::nullopt, "request", "Erster", Json::parse(R"({"method": "POST"})"), nullptr, 0);

  test::TempDir out;
  std::string path = out.file("Café.postman_collection.json");
  EXPECT_EQ(app.ok("export_collection", {{"id", id}, {"path", path}}), Json(nullptr));

  std::string text = readFile(path);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(text.rfind("{\n  \"info\": {\n    \"_postman_id\": \"", 0), 0u) << text;
  EXPECT_NE(text.find("\"name\": \"Café ☕\""), std::string::npos);
  EXPECT_NE(text.find("\"Grüße\\u0001\""), std::string::npos);
  EXPECT_NE(text.find("\"raw\": \"https://ä.test/ö\""), std::string::npos);

  Json parsed = parseJson(text);
  ASSERT_EQ(parsed["item"].size(), 2u);
  EXPECT_EQ(parsed["item"][0]["name"], "Erster");
  EXPECT_EQ(parsed["item"][1]["name"], "Zweiter");
  EXPECT_EQ(parsed["item"][1]["item"][0]["name"], "Innen");
  // The URL host is split on dots into an array.
  EXPECT_EQ(parsed["item"][1]["item"][0]["request"]["url"]["host"], Json::array({"ä", "test"}));
  // Only the target file is left, so no temporary file remains beside it.
  EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"Café.postman_collection.json"});
}

TEST(ExportCommands, ExportReplacesAnExistingFileAndLeavesNothingBeside) {
  test::TestApp app;
  Workspace ws(app);
  std::string id = ws.collection("Small", Json::object());
  test::TempDir out;
  std::string path = out.file("small.json");
  // The old content is much longer than the export, so any leftover tail would break the parse
  // below.
  std::ofstream(path) << std::string(10000, 'x');
  app.ok("export_collection", {{"id", id}, {"path", path}});
  EXPECT_EQ(parseJson(readFile(path))["info"]["name"], "Small");
  EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"small.json"});
}

TEST(ExportCommands, FailuresWriteNothing) {
  test::TestApp app;
  Workspace ws(app);
  std::string id = ws.collection("C", Json::object());
  std::string environment = ws.environment("E", Json::array(), nullptr);
  test::TempDir out;

  EXPECT_EQ(app.fails("export_collection", {{"id", "nope"}, {"path", out.file("a.json")}}),
            "Not found: collection nope");
  EXPECT_EQ(app.fails("export_environment", {{"id", "nope"}, {"path", out.file("b.json")}}),
            "Not found: environment nope");
  // An environment id is not a collection id and the other way round.
  app.fails("export_collection", {{"id", environment}, {"path", out.file("c.json")}});
  app.fails("export_environment", {{"id", id}, {"path", out.file("d.json")}});

  Json missingFolder =
      app.fails("export_collection", {{"id", id}, {"path", out.file("no/x.json")}});
  // The message comes from the system error for the missing folder.
  EXPECT_NE(missingFolder.get<std::string>().find("No such file or directory"), std::string::npos)
      << missingFolder;
  // A directory at the chosen path stays as it is, and the temporary file is gone again.
  fs::create_directory(out.file("taken"));
  Json directory =
      app.fails("export_environment", {{"id", environment}, {"path", out.file("taken")}});
  EXPECT_NE(directory.get<std::string>().find("Is a directory"), std::string::npos) << directory;
  // After the failed write, only the directory remains and it is still empty, so no temporary file
  // is left.
  EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"taken"});
  EXPECT_TRUE(fs::is_empty(out.file("taken")));

  // A missing path and a non-string id are rejected too.
  app.fails("export_collection", {{"id", id}});
  app.fails("export_collection", {{"id", 5}, {"path", out.file("e.json")}});
}

TEST(ExportCommands, EnvironmentAndGlobals) {
  test::TestApp app;
  Workspace ws(app);
  std::string id = ws.environment(
      "Prod", Json::parse(R"([{"key": "host", "value": "prod.test"}, {"key": "key", "value": "k",
                     "secret": true, "enabled": false}])"),
      Json::parse(R"({"id": "env-1", "name": "Prod", "values": [], "color": "red"})"));
  test::TempDir out;
  app.ok("export_environment", {{"id", id}, {"path", out.file("prod.json")}});
  // The exact file text shows two-space indentation, no trailing newline, the stored id kept and
  // the stored color dropped.
  EXPECT_EQ(readFile(out.file("prod.json")), R"({
  "id": "env-1",
  "name": "Prod",
  "values": [
    {
      "key": "host",
      "value": "prod.test",
      "type": "default",
      "enabled": true
    },
    {
      "key": "key",
      "value": "k",
      "type": "secret",
      "enabled": false
    }
  ],
  "_postman_variable_scope": "environment",
  "_postman_exported_using": "Quenderby/0.1.3"
})");

  app.ok("export_environment", {{"id", ws.globalsId()}, {"path", out.file("globals.json")}});
  Json globals = parseJson(readFile(out.file("globals.json")));
  EXPECT_EQ(globals["_postman_variable_scope"], "globals");
  EXPECT_EQ(globals["values"], Json::array());
}

TEST(ExportCommands, PostmanCollectionLibraryReadsWhatTheWorkspaceSays) {
  test::TestApp app;
  Workspace ws(app);
  // Covers the auth kinds, body modes, disabled rows, variable hosts, ports, path variables and an
  // IPv6 host, so the check below sees a wide spread of exports.
  std::string shop = ws.collection(
      "Shop",
      Json::parse(R"({"description": "d", "auth": {"type": "bearer", "bearerToken": "{{t}}"},
        "variables": [{"key": "baseUrl", "value": "https://shop.test"},
                      {"key": "off", "value": "x", "enabled": false}]})"));
  std::string orders =
      ws.item(shop, std::nullopt, "folder", "Orders", Json::parse(R"({"auth": {"type": "none"}})"));
  std::string nested = ws.item(shop, orders, "folder", "Nested",
                               Json::parse(R"({"auth": {"type": "basic", "basicUsername": "u",
                                               "basicPassword": "p"}})"));
  ws.item(shop, nested, "request", "Get order", Json::parse(R"({
      "method": "GET", "url": "{{baseUrl}}/orders/:id?expand=items#lines",
      "params": [{"key": "expand", "value": "items"}],
      "pathVariables": [{"key": "id", "value": "42"}],
      "headers": [{"key": "Accept", "value": "application/json"},
                  {"key": "X-Off", "value": "1", "enabled": false}]})"));
  ws.item(shop, orders, "request", "Create order", Json::parse(R"({
      "method": "post", "url": "https://shop.test:8443/orders",
      "body": {"mode": "raw", "raw": "{\"a\": 1}", "language": "json"},
      "auth": {"type": "apikey", "apikeyKey": "X-Key", "apikeyValue": "v", "apikeyIn": "query"}})"));
  ws.item(shop, orders, "request", "Form", Json::parse(R"({
      "method": "PUT", "url": "{{host}}:{{port}}/upload",
      "body": {"mode": "formdata", "formdata": [
        {"key": "name", "value": "n"},
        {"key": "one", "kind": "file", "files": ["/tmp/a.png"]},
        {"key": "many", "kind": "file", "files": ["/tmp/a", "/tmp/b"], "enabled": false}]}})"));
  ws.item(shop, std::nullopt, "request", "Login", Json::parse(R"({
      "method": "POST", "url": "http://[::1]:9000/login",
      "body": {"mode": "urlencoded", "urlencoded": [{"key": "user", "value": "ann"},
                                                    {"key": "off", "value": "", "enabled": false}]},
      "auth": {"type": "none"}})"));
  ws.item(shop, std::nullopt, "request", "Upload file", Json::parse(R"({
      "method": "POST", "url": "{{baseUrl}}/file", "body": {"mode": "file", "file": "/tmp/x.bin"}})"));
  ws.item(shop, std::nullopt, "request", "Query", Json::parse(R"({
      "method": "POST", "url": "{{baseUrl}}/graphql",
      "body": {"mode": "graphql", "graphqlQuery": "{ me { id } }", "graphqlVariables": "{}"},
      "auth": {"type": "unsupported", "postmanType": "oauth2", "postmanRaw": {"type": "oauth2",
        "oauth2": [{"key": "grant_type", "value": "client_credentials", "type": "string"}]}}})"));

  // An imported collection whose stored text carries an event and a request with an id and
  // responses that the document does not model.
  std::string plain =
      ws.collection("Imported", Json::parse(R"({"auth": {"type": "none"}})"),
                    Json::parse(R"({"info": {"_postman_id": "pid", "name": "Imported",
        "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
        "item": [], "event": [{"listen": "test", "script": {"type": "text/javascript",
        "exec": ["pm.test('ok');"]}}]})"));
  ws.item(plain, std::nullopt, "request", "Kept extras", Json::parse(R"({
      "method": "DELETE", "url": "https://api.test/things/1",
      "headers": [{"key": "If-Match", "value": "\"x\""}]})"),
          Json::parse(R"({"id": "r-1", "name": "Old", "request": {"method": "DELETE",
        "header": [{"key": "If-Match", "value": "old", "type": "text"}],
        "url": {"raw": "https://api.test/things/1", "protocol": "https",
                "host": ["api", "test"], "path": ["things", "1"]}},
        "response": [{"name": "Done", "code": 204, "status": "No Content", "header": [],
                      "body": ""}]})"));

  test::TempDir out;
  std::vector<std::string> pairs;
  // Each collection is exported, then paired with its workspace tree in a pair file that lists the
  // export path.
  for (const auto& id : {shop, plain}) {
    std::string exported = out.file(id + ".postman_collection.json");
    app.ok("export_collection", {{"id", id}, {"path", exported}});
    Json pair = {{"export", exported}, {"workspace", test::workspaceTree(app, id)}};
    pairs.push_back(out.file(id + ".pair.json"));
    std::ofstream(pairs.back()) << dumpJson(pair);
  }
  std::string output;
  EXPECT_TRUE(test::postmanToolingAccepts(pairs, output)) << output;
  // The tooling must report its passes with zero failures.
  EXPECT_NE(output.find(" passed, 0 failed"), std::string::npos) << output;
}

}  // namespace
}  // namespace qd
