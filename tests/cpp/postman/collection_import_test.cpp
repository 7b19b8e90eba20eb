/*
 * Checks how a Postman collection is imported. The ShopCollection fixture imports one fixture file
 * through the import_paths command, and each of its tests reads either the import report or the
 * stored rows for the collection and its items, looking items up by name. The free tests that
 * follow build small collections inline and import them as pasted text through importOne. They
 * cover default names, schema labels, inherited auth, Russian texts, a body that was turned off
 * and GraphQL bodies.
 */
#include <gtest/gtest.h>

#include "postman/import_test_support.h"

namespace qd::test {
namespace {

// Fixture shared by the shop collection tests: gtest makes a new instance for each test, so every
// test gets a fresh TestApp with the file imported once in SetUp.
class ShopCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    // import_paths takes a list of paths and returns one report for the whole run. A fatal failure
    // in SetUp keeps the test body from running, so no test reads a report with a different number
    // of collections.
    report = app.ok("import_paths", Json{{"paths", {fixturePath("shop.postman_collection.json")}}});
    ASSERT_EQ(report["collections"].size(), 1u);
    collectionId = report["collections"][0]["id"];
    items = itemsOf(app, collectionId);
  }
  // Gives the stored request document (the data field) of the named item, which is what most
  // request checks read.
  const Json& request(const std::string& name) { return itemNamed(items, name).data; }

  TestApp app;
  // The whole import report, kept so tests can check its collections, warnings and unsupported
  // lists.
  Json report;
  std::string collectionId;
  // Every item row of the imported collection, folders and requests alike.
  std::vector<ItemRow> items;
};

TEST_F(ShopCollection, EntryAndCollectionRow) {
  // The report entry counts folders, requests and variables of the file. Duplicate is false
  // because the fresh database holds no collection with the same Postman id yet.
  EXPECT_EQ(dumpJson(report["collections"][0]),
            dumpJson(Json{{"id", collectionId},
                          {"name", "Shop API"},
                          {"schema", "2.1"},
                          {"folders", 1},
                          {"requests", 9},
                          {"variables", 2},
                          {"source", "shop.postman_collection.json"},
                          {"duplicate", false}}));
  // db.with hands the lambda the database handle, so the checks read the stored collection row
  // itself rather than going through a command.
  app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT name, data, postman_id, postman_raw FROM collections");
    // The database holds only this collection, so the first row is the imported one.
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "Shop API");
    Json data = Json::parse(q.getColumn(1).getString());
    EXPECT_EQ(data["description"], "Orders and users");
    // An OAuth 2.0 auth is stored as type unsupported, with the Postman type and its raw settings
    // kept beside it.
    EXPECT_EQ(data["auth"]["type"], "unsupported");
    EXPECT_EQ(data["auth"]["postmanType"], "oauth2");
    EXPECT_EQ(data["auth"]["postmanRaw"]["oauth2"][0]["value"], "client_credentials");
    // Each variable is normalised to key, value, enabled and secret, in that order; the disabled
    // token keeps enabled false and secret true.
    EXPECT_EQ(dumpJson(data["variables"]),
              R"([{"key":"baseUrl","value":"https://shop.test","enabled":true,"secret":false},)"
              R"({"key":"token","value":"42","enabled":false,"secret":true}])");
    EXPECT_EQ(data["scripts"]["prerequest"], "console.log('collection')");
    EXPECT_EQ(q.getColumn(2).getString(), "c0ffee00-0000-4000-8000-000000000001");
    Json raw = Json::parse(q.getColumn(3).getString());
    // The stored Postman text leaves out the item tree, because children become their own rows,
    // and it keeps the members in file order.
    EXPECT_FALSE(raw.contains("item"));
    EXPECT_EQ(raw.begin().key(), "info") << "members keep their order";
  });
}

TEST_F(ShopCollection, TreeRowsSortsAndRawText) {
  const auto& orders = itemNamed(items, "Orders");
  EXPECT_EQ(orders.kind, "folder");
  // A top-level folder has position 0, no parent and no method.
  EXPECT_EQ(orders.sort, 0);
  EXPECT_FALSE(orders.parentId.has_value());
  EXPECT_FALSE(orders.method.has_value());
  EXPECT_EQ(orders.data["auth"]["postmanType"], "oauth2");
  // The folder's v2.0 object block is kept in the list shape the export writes; the stored
  // Postman text stays as the file had it.
  EXPECT_EQ(
      dumpJson(orders.data["auth"]["postmanRaw"]),
      R"({"type":"oauth2","oauth2":[{"key":"grant_type","value":"password","type":"string"}]})");
  EXPECT_EQ(dumpJson(Json::parse(orders.postmanRaw)["auth"]),
            R"({"type":"oauth2","oauth2":{"grant_type":"password"}})");
  EXPECT_FALSE(Json::parse(orders.postmanRaw).contains("item"));

  // The string element in front still uses up position 0.
  const auto& create = itemNamed(items, "Create order");
  EXPECT_EQ(create.sort, 1);
  EXPECT_EQ(create.parentId, orders.id);
  EXPECT_EQ(itemNamed(items, "List orders").sort, 2);
  // "Orphan" at position 7 created nothing, so "Keyed" keeps 8.
  EXPECT_EQ(itemNamed(items, "Keyed").sort, 8);
  // Ten rows: the Orders folder and nine requests, matching the report's 1 folder and 9 requests;
  // the non-object element and Orphan add none.
  EXPECT_EQ(items.size(), 10u);

  Json raw = Json::parse(create.postmanRaw);
  // Saved responses stay in the stored Postman text, together with other members such as
  // protocolProfileBehavior.
  EXPECT_EQ(raw["response"].size(), 5u);
  EXPECT_TRUE(raw.contains("protocolProfileBehavior"));
  EXPECT_EQ(create.method, "POST");
  // The row's url column matches the url in the request document.
  EXPECT_EQ(create.url, create.data["url"]);
}

TEST_F(ShopCollection, UrlObjectIsRebuilt) {
  const Json& r = request("Create order");
  // The URL object is joined back into one string from protocol, host, port, path, query and hash,
  // with the variable placeholders left as written.
  EXPECT_EQ(r["url"], "wss://api.{{domain}}:8443/v1/:id?q=1#top");
  // Disabled query entries are kept with enabled false, and a missing value becomes an empty
  // string.
  EXPECT_EQ(dumpJson(r["params"]),
            R"([{"key":"q","value":"1","enabled":true},{"key":"x","value":"","enabled":false}])");
  EXPECT_EQ(dumpJson(r["pathVariables"]), R"([{"key":"id","value":"","enabled":true}])");
  EXPECT_EQ(r["method"], "POST");
  EXPECT_EQ(r["body"]["mode"], "raw");
  EXPECT_EQ(r["body"]["raw"], "{\"a\": 1}");
  EXPECT_EQ(r["body"]["language"], "json") << "from the content type header";
}

TEST_F(ShopCollection, UrlStringsQueriesPathVariablesAndHeaderText) {
  const Json& r = request("List orders");
  EXPECT_EQ(r["method"], "GET");
  EXPECT_EQ(
      dumpJson(r["params"]),
      R"([{"key":"limit","value":"10","enabled":true},{"key":"flag","value":"","enabled":true}])");
  EXPECT_EQ(
      dumpJson(r["pathVariables"]),
      R"([{"key":"userId","value":"","enabled":true},{"key":"postId","value":"","enabled":true}])");
  EXPECT_EQ(dumpJson(r["headers"]),
            R"([{"key":"Accept","value":"application/json","enabled":true},)"
            R"({"key":"X-Debug","value":"1","enabled":false},)"
            R"({"key":"X-Empty","value":"","enabled":true}])");
  EXPECT_EQ(r["body"]["language"], "xml") << "from the body options";

  const Json& upload = request("Upload");
  // The path variable marker stays in the URL text as written.
  EXPECT_EQ(upload["url"], "{{baseUrl}}/files/:name.json");
  EXPECT_TRUE(upload["pathVariables"].empty()) << ":name.json is not a variable";
  EXPECT_EQ(dumpJson(upload["params"]), R"([{"key":"v","value":"2","enabled":true}])");

  const Json& plain = request("Just a URL");
  EXPECT_EQ(plain["url"], "https://x.test/get?a=1&b");
  // The string URL is split into two params: a=1 and a bare b.
  EXPECT_EQ(plain["params"].size(), 2u);
  // The request is given as a plain string, so the description is taken from the item element.
  EXPECT_EQ(plain["description"], "from element");
}

TEST_F(ShopCollection, BodiesByMode) {
  const Json& upload = request("Upload");
  EXPECT_EQ(upload["body"]["mode"], "formdata");
  // Form data entries carry kind text or file, and a file entry lists its paths under files.
  // contentType and description appear only on the entries that have them.
  EXPECT_EQ(
      dumpJson(upload["body"]["formdata"]),
      R"([{"key":"doc","value":"","kind":"file","files":["/tmp/a.txt","/tmp/b.txt"],"enabled":true},)"
      R"({"key":"pic","value":"","kind":"file","files":["/tmp/c.png"],"enabled":true,"contentType":"image/png"},)"
      R"({"key":"note","value":"hi","kind":"text","files":[],"enabled":false,"description":"d"}])");
  EXPECT_EQ(request("Raw file")["body"]["mode"], "file");
  EXPECT_EQ(request("Raw file")["body"]["file"], "/tmp/body.bin");
  // A binary body is not sent, so its mode becomes none; the warning for it is checked in
  // WarningsAndUnsupportedFeatures.
  EXPECT_EQ(request("Binary")["body"]["mode"], "none");
  const Json& text = request("Text body");
  EXPECT_EQ(text["body"]["mode"], "raw");
  EXPECT_EQ(text["body"]["raw"], "{\n  \"pretty\": true\n}");
  EXPECT_EQ(text["body"]["language"], "text") << "the content type header is disabled";
  const Json& empty = request("No data");
  EXPECT_EQ(empty["method"], "GET");
  // An item without request data becomes an empty GET request but keeps its description.
  EXPECT_EQ(empty["url"], "");
  EXPECT_EQ(empty["description"], "kept");
}

TEST_F(ShopCollection, AuthScriptsSettingsAndExamples) {
  const Json& create = request("Create order");
  EXPECT_EQ(create["auth"]["type"], "unsupported");
  // The two test lines end up in one string, joined by a newline.
  EXPECT_EQ(create["scripts"]["test"], "pm.test('a', () => {});\npm.test('b', () => {});");
  EXPECT_EQ(
      dumpJson(create["settings"]),
      R"({"followRedirects":false,"strictSsl":null,"disableBodyPruning":null,"disableCookies":null})");
  EXPECT_EQ(create["examples"], 5);
  const Json& keyed = request("Keyed");
  // An API key auth maps to its own fields and does not appear among the unsupported features.
  EXPECT_EQ(keyed["auth"]["type"], "apikey");
  EXPECT_EQ(keyed["auth"]["apikeyKey"], "X-Key");
  EXPECT_EQ(keyed["auth"]["apikeyValue"], "secret");
  EXPECT_EQ(keyed["auth"]["apikeyIn"], "query");
  // An item without auth of its own inherits its parent's auth.
  EXPECT_EQ(request("Upload")["auth"]["type"], "inherit");
}

TEST_F(ShopCollection, WarningsAndUnsupportedFeatures) {
  // Builds one expected warning; its location is the collection, folder and item names joined with
  // ›.
  auto warning = [](const std::string& location, const std::string& message) {
    return Json{
        {"source", "shop.postman_collection.json"}, {"location", location}, {"message", message}};
  };
  // The warnings must come in exactly this order, with the file-reference summary last, at
  // collection level.
  EXPECT_EQ(report["warnings"],
            Json::array({warning("Shop API › Orders", "Skipped an element that is not an object"),
                         warning("Shop API › Binary",
                                 "Body mode \"binary\" is not supported; the body is kept but not "
                                 "sent"),
                         warning("Shop API › No data",
                                 "The request has no data; created an empty GET request"),
                         warning("Shop API › Orphan",
                                 "Skipped an element that is neither a folder nor a request"),
                         warning("Shop API",
                                 "3 file reference(s) in request bodies. The paths are kept as "
                                 "is: make sure the files exist on this Mac.")}));
  // Each unsupported feature is one entry with a count, a note and example locations. The count
  // can exceed the examples listed: OAuth 2.0 counts 4 but shows 3 locations.
  Json expected = Json::array(
      {Json{{"feature", "Pre-request scripts"},
            {"count", 1},
            {"note", "Kept with the request. Quenderby does not run scripts yet."},
            {"examples", {"Shop API"}}},
       Json{{"feature", "Tests"},
            {"count", 1},
            {"note", "Kept with the request. Quenderby does not run scripts yet."},
            {"examples", {"Shop API › Orders › Create order"}}},
       Json{{"feature", "Saved response examples"},
            {"count", 5},
            {"note", "Kept in the data. Not shown in Quenderby yet."},
            {"examples", {"Shop API › Orders › Create order"}}},
       Json{{"feature", "Auth: OAuth 2.0"},
            {"count", 4},
            {"note", "Settings are kept, but requests are sent without this auth for now."},
            {"examples", {"Shop API", "Shop API › Orders", "Shop API › Orders › Create order"}}},
       Json{{"feature", "Request settings"},
            {"count", 1},
            {"note", "Request settings kept but not applied yet: disableUrlEncoding."},
            {"examples", {"Shop API › Orders › Create order"}}}});
  EXPECT_EQ(report["unsupported"], expected);
}

// Serialises the collection and imports it as pasted text, returning the report.
Json importOne(TestApp& app, const Json& collection) {
  return app.ok("import_text", Json{{"text", dumpJson(collection)}});
}

TEST(CollectionImport, NamesSchemasAndDefaults) {
  TestApp app;
  struct Case {
    Json info;
    std::string name, schema;
  };
  // Cases for name and schema handling. A blank name falls back to the default, and a number name
  // is written as text. Surrounding white space, including a no-break space, is trimmed. The
  // schema label comes from the version in the URL, or is 2.x when the schema is not a string.
  std::vector<Case> cases = {
      {{{"name", "   "}, {"schema", "https://x/v2.0.0/collection.json"}},
       "Untitled collection",
       "2.0"},
      {{{"name", 42}, {"schema", "https://x/v2.1.0/collection.json"}}, "42", "2.1"},
      {{{"name", " Trim me\u00A0"}, {"schema", 7}}, "Trim me", "2.x"},
  };
  // The same app is used for every case; each import still reports exactly one collection.
  for (const auto& c : cases) {
    Json report = importOne(app, Json{{"info", c.info}, {"item", Json::array()}});
    ASSERT_EQ(report["collections"].size(), 1u) << dumpJson(c.info);
    EXPECT_EQ(report["collections"][0]["name"], c.name);
    EXPECT_EQ(report["collections"][0]["schema"], c.schema);
  }
  // Without auth the collection sends none, folders and requests inherit.
  Json report = importOne(
      app,
      Json{{"info", {{"name", "Plain"}}},
           {"item", {Json{{"name", "F"}, {"item", {Json{{"name", "R"}, {"request", "u"}}}}}}}});
  std::string id = report["collections"][0]["id"];
  auto rows = itemsOf(app, id);
  EXPECT_EQ(itemNamed(rows, "F").data["auth"]["type"], "inherit");
  EXPECT_EQ(itemNamed(rows, "R").data["auth"]["type"], "inherit");
  // A collection with no auth gets type none. json_extract reads that field straight from the
  // stored JSON.
  EXPECT_EQ(countRows(app,
                      "SELECT COUNT(*) FROM collections WHERE name = 'Plain' AND "
                      "json_extract(data, '$.auth.type') = 'none'"),
            1);
}

TEST(CollectionImport, RussianDefaultNamesAndFeatures) {
  TestApp app;
  app.ok("set_language", Json{{"lang", "ru"}});
  // Unnamed items get localised default names. The binary body and the single saved response
  // produce the localised warning and feature entries.
  Json collection = {{"info", {{"name", "Магазин"}}},
                     {"auth", {{"type", "digest"}}},
                     {"item",
                      {Json{{"item", Json::array()}},
                       Json{{"request", {{"body", {{"mode", "binary"}}}}}, {"response", {1}}}}}};
  Json report = importOne(app, collection);
  auto rows = itemsOf(app, report["collections"][0]["id"]);
  // The folder comes first, then the request, in the order of the item list.
  EXPECT_EQ(rows[0].name, "Папка без названия");
  EXPECT_EQ(rows[1].name, "Запрос без названия");
  EXPECT_EQ(report["warnings"][0]["message"],
            "Режим тела «binary» не поддерживается: тело сохранено, но не отправляется");
  // Saved examples come before auth in the unsupported list.
  EXPECT_EQ(report["unsupported"][0]["feature"], "Сохранённые примеры ответов");
  EXPECT_EQ(report["unsupported"][1]["feature"], "Авторизация: Digest");
  EXPECT_EQ(report["unsupported"][1]["note"],
            "Настройки сохранены, но пока запросы отправляются без этой авторизации.");
}

TEST(CollectionImport, BodyTurnedOffAndGraphql) {
  TestApp app;
  Json collection = {
      {"info", {{"name", "B"}}},
      {"item",
       {Json{{"name", "Off"},
             {"request",
              {{"body",
                {{"mode", "urlencoded"},
                 {"disabled", true},
                 {"urlencoded", {{{"key", "a"}, {"value", 1}}}}}}}}},
        Json{{"name", "GQL"},
             {"request",
              {{"body",
                {{"mode", "graphql"},
                 {"graphql", {{"query", "{ me }"}, {"variables", {{"a", 1}}}}}}}}}}}}};
  Json report = importOne(app, collection);
  auto rows = itemsOf(app, report["collections"][0]["id"]);
  const Json& off = itemNamed(rows, "Off").data;
  // A body turned off in Postman becomes mode none, but its urlencoded fields are kept, with the
  // number 1 stored as the string "1".
  EXPECT_EQ(off["body"]["mode"], "none");
  EXPECT_EQ(dumpJson(off["body"]["urlencoded"]), R"([{"key":"a","value":"1","enabled":true}])");
  ASSERT_EQ(report["warnings"].size(), 1u);
  EXPECT_EQ(report["warnings"][0]["message"],
            "The body was turned off in Postman; it is kept but not sent");
  const Json& gql = itemNamed(rows, "GQL").data;
  EXPECT_EQ(gql["body"]["graphqlQuery"], "{ me }");
  // GraphQL variables given as an object are stored as JSON text indented by two spaces.
  EXPECT_EQ(gql["body"]["graphqlVariables"], "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace qd::test
