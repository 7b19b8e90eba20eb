/*
 * Imports OpenAPI 2.0, 3.0 and 3.1 fixtures and generated documents through the app's import_paths
 * and import_text commands, then checks the report, the stored collection data and the items.
 * importFixture runs one import, expects exactly one collection and loads its items, and request
 * picks an item's data by name. Most tests therefore start from a fresh TestApp and read single
 * requests. Together the tests cover folder order by tag, parameters, bodies, auth, warnings,
 * rejected documents, limits on sample size, references into other paths, YAML found in folders
 * and ZIP archives, and a Russian report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "openapi/openapi_test_support.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace qd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// Holds what one import yields: the report as returned, the id of its first collection and that
// collection's items. id and items stay empty when the report has no collection.
struct Imported {
  Json report;
  std::string id;
  std::vector<ItemRow> items;
};

Imported importFixture(TestApp& app, const std::string& relative) {
  Imported out;
  out.report = app.ok("import_paths", Json{{"paths", {fixtureFile(relative)}}});
  // This uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
  // returning void. The early return below then stops an empty report from being indexed.
  EXPECT_EQ(out.report["collections"].size(), 1u) << dumpJson(out.report);
  if (out.report["collections"].empty()) return out;
  out.id = out.report["collections"][0]["id"].get<std::string>();
  out.items = itemsOf(app, out.id);
  return out;
}

// Returns a reference into imported.items, so the Imported value must outlive every use of the
// result.
const Json& request(const Imported& imported, const std::string& name) {
  return itemNamed(imported.items, name).data;
}

TEST(OpenApiImport, YamlDescriptionBecomesOneCollectionWithFoldersByFirstTag) {
  TestApp app;
  Imported pets = importFixture(app, "openapi/petstore-3.0.yaml");
  const Json& entry = pets.report["collections"][0];
  EXPECT_EQ(entry["name"], "Pet Shop");
  EXPECT_EQ(entry["schema"], "OpenAPI 3.0");
  EXPECT_EQ(entry["source"], "petstore-3.0.yaml");
  // The 9 requests are the request entries listed below: 2 in stock, 5 in pets and 2 untagged. The
  // two folders are stock and pets, because a declared tag with no operation makes no folder.
  EXPECT_EQ(entry["folders"], 2);
  EXPECT_EQ(entry["requests"], 9);
  // The three variables are baseUrl, bearerToken and apiKey, each checked in full further down.
  EXPECT_EQ(entry["variables"], 3);
  EXPECT_EQ(pets.report["documents"], 1);

  // Declared tags first in their order ("unused" has no operation), then untagged operations.
  EXPECT_THAT(itemNames(pets.items),
              ElementsAre("folder stock", "request Upload a photo", "request Order stock",
                          "folder pets", "request List pets", "request createPet",
                          "request GET /pets/{petId}", "request Replace a pet",
                          "request Remove a pet", "request Health", "request addNote"));
  // A folder's data carries its tag's description.
  EXPECT_EQ(itemNamed(pets.items, "stock").data["description"], "What is in the shop");

  Json data = collectionData(app, pets.id);
  EXPECT_EQ(data["description"], "Pets for sale.");
  EXPECT_EQ(data["auth"]["type"], "bearer");
  // Auth values are written as {{variable}} references to collection variables that start out
  // empty.
  EXPECT_EQ(data["auth"]["bearerToken"], "{{bearerToken}}");
  // The first server, its variables replaced by their defaults and its trailing slash dropped.
  EXPECT_EQ(data["variables"],
            Json::array(
                {Json{{"key", "baseUrl"},
                      {"value", "https://eu.pets.test/v1"},
                      {"enabled", true},
                      {"secret", false}},
                 Json{{"key", "bearerToken"}, {"value", ""}, {"enabled", true}, {"secret", false}},
                 Json{{"key", "apiKey"}, {"value", ""}, {"enabled", true}, {"secret", false}}}));
}

TEST(OpenApiImport, ParametersBecomeQueryRowsPathVariablesHeadersAndOneCookieHeader) {
  TestApp app;
  Imported pets = importFixture(app, "openapi/petstore-3.0.yaml");

  // The query rows come through a YAML alias; only the required one is on.
  const Json& list = request(pets, "List pets");
  EXPECT_EQ(list["method"], "GET");
  // Only enabled query rows reach the URL: limit=20 is there and the disabled cursor row is not.
  EXPECT_EQ(list["url"], "{{baseUrl}}/pets?limit=20");
  EXPECT_EQ(list["params"], Json::array({kv("limit", "20"), kv("cursor", "", false)}));
  EXPECT_EQ(list["description"], "All pets, a page at a time.");
  // The operation declares no auth of its own, so it inherits the collection's bearer auth.
  EXPECT_EQ(list["auth"]["type"], "inherit");

  // Path-level parameters, named by method and path without summary or operationId.
  const Json& get = request(pets, "GET /pets/{petId}");
  // The braced path parameter becomes a :petId segment, and its example and description fill the
  // path variable row.
  EXPECT_EQ(get["url"], "{{baseUrl}}/pets/:petId");
  EXPECT_EQ(get["pathVariables"], Json::array({kv("petId", "7", true, "The pet")}));

  // The Content-Type header parameter is ignored: the body says what it is.
  const Json& create = request(pets, "createPet");
  EXPECT_EQ(create["method"], "POST");
  // Cookie parameters are joined into a single Cookie header of name=value pairs separated by ";
  // ", placed after the other header parameters.
  EXPECT_EQ(create["headers"],
            Json::array({kv("X-Request-Id", "abc-123"), kv("Cookie", "session=s1; theme=dark")}));

  const Json& photo = request(pets, "Upload a photo");
  EXPECT_EQ(photo["url"], "{{baseUrl}}/stock/:sku/photo");
  // This row has no description key, because kv only adds one when the text is not empty.
  EXPECT_EQ(photo["pathVariables"], Json::array({kv("sku", "SKU-9")}));
}

TEST(OpenApiImport, BodiesFollowTheFirstSuitableMediaType) {
  TestApp app;
  Imported pets = importFixture(app, "openapi/petstore-3.0.yaml");

  // JSON is preferred over XML; the sample leaves out read-only members, references that cannot
  // be followed and the way back into a cycle.
  const Json& create = request(pets, "createPet");
  EXPECT_EQ(create["body"]["mode"], "raw");
  EXPECT_EQ(create["body"]["language"], "json");
  // The body is compared as parsed JSON, so key order and spacing do not matter. A string with no
  // example is sampled as the word string.
  EXPECT_EQ(
      Json::parse(create["body"]["raw"].get<std::string>()),
      Json::parse(R"({"name":"Tom","born":"1970-01-01","owner":{"name":"string","pets":[]}})"));

  // A media type's own example wins, written with two-space indentation.
  const Json& replace = request(pets, "Replace a pet");
  // Compared as exact text, so the indentation and the key order of the example are both part of
  // the check.
  EXPECT_EQ(replace["body"]["raw"], "{\n  \"name\": \"Rex\",\n  \"tag\": \"dog\"\n}");

  const Json& order = request(pets, "Order stock");
  EXPECT_EQ(order["body"]["mode"], "urlencoded");
  // A form-urlencoded body becomes urlencoded rows, one per field in order, each holding its
  // sample value.
  EXPECT_EQ(order["body"]["urlencoded"], Json::array({kv("sku", "SKU-1"), kv("count", "3")}));

  const Json& photo = request(pets, "Upload a photo");
  EXPECT_EQ(photo["body"]["mode"], "formdata");
  const Json& rows = photo["body"]["formdata"];
  // ASSERT, because rows is indexed up to 2 below.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["key"], "caption");
  EXPECT_EQ(rows[0]["kind"], "text");
  EXPECT_EQ(rows[0]["value"], "Front");
  for (int i : {1, 2}) {
    EXPECT_EQ(rows[i]["kind"], "file");
    // File fields start with no file chosen; that is why the warnings test expects one warning per
    // file field.
    EXPECT_EQ(rows[i]["files"], Json::array());
  }
  EXPECT_EQ(rows[1]["key"], "photo");
  EXPECT_EQ(rows[2]["key"], "extra");

  const Json& note = request(pets, "addNote");
  EXPECT_EQ(note["body"]["mode"], "raw");
  EXPECT_EQ(note["body"]["raw"], "remember the fish");
  EXPECT_EQ(note["body"]["language"], "text");
  // A text/plain body gets an explicit Content-Type header, whereas createPet's JSON body adds
  // none to its header parameters.
  EXPECT_EQ(note["headers"], Json::array({kv("Content-Type", "text/plain")}));

  // An operation with no request body gets mode none.
  EXPECT_EQ(request(pets, "Health")["body"]["mode"], "none");
}

TEST(OpenApiImport, SecurityOfTheOperationOverridesTheDocuments) {
  TestApp app;
  Imported pets = importFixture(app, "openapi/petstore-3.0.yaml");
  const Json& replace = request(pets, "Replace a pet");
  // The operation's own security replaces the document's bearer auth completely rather than adding
  // to it.
  EXPECT_EQ(replace["auth"]["type"], "apikey");
  EXPECT_EQ(replace["auth"]["apikeyKey"], "X-Api-Key");
  EXPECT_EQ(replace["auth"]["apikeyValue"], "{{apiKey}}");
  EXPECT_EQ(replace["auth"]["apikeyIn"], "header");
  // Here the override yields none rather than inherit, so the collection's bearer auth is not
  // sent.
  EXPECT_EQ(request(pets, "Remove a pet")["auth"]["type"], "none");

  const Json& photo = request(pets, "Upload a photo");
  // A scheme with no local counterpart keeps its scheme type in postmanType and is also listed in
  // the report's unsupported entries.
  EXPECT_EQ(photo["auth"]["type"], "unsupported");
  EXPECT_EQ(photo["auth"]["postmanType"], "oauth2");
  ASSERT_EQ(pets.report["unsupported"].size(), 1u);
  EXPECT_EQ(pets.report["unsupported"][0]["feature"], "Auth: OAuth 2.0");
  EXPECT_EQ(pets.report["unsupported"][0]["count"], 1);
}

TEST(OpenApiImport, WarningsNameWhatWasDroppedOrChanged) {
  TestApp app;
  Imported pets = importFixture(app, "openapi/petstore-3.0.yaml");
  EXPECT_THAT(
      warningLines(pets.report),
      ElementsAre(
          "Pet Shop › pets › createPet: Reference #/components/schemas/NewPet leads back to "
          "itself; the cycle is cut",
          "Pet Shop › pets › createPet: Reference toys.yaml#/Toy points to another file, which "
          "is not read; it is left out",
          "Pet Shop › pets › createPet: Reference #/components/schemas/Vet points to nothing; "
          "it is left out",
          "Pet Shop › stock › Upload a photo: Form field photo takes a file; choose one before "
          "sending",
          "Pet Shop › stock › Upload a photo: Form field extra takes a file; choose one before "
          "sending",
          "Pet Shop › stock › Upload a photo: Security scheme shopOAuth (oauth2) is not "
          "supported; requests are sent without it"));
  for (const auto& warning : pets.report["warnings"]) {
    // Each warning also names the file it came from, kept apart from its location.
    EXPECT_EQ(warning["source"], "petstore-3.0.yaml");
  }
}

TEST(OpenApiImport, JsonDescriptionOfVersion31) {
  TestApp app;
  Imported shop = importFixture(app, "openapi/shop-3.1.json");
  const Json& entry = shop.report["collections"][0];
  EXPECT_EQ(entry["name"], "Shop API");
  EXPECT_EQ(entry["schema"], "OpenAPI 3.1");
  EXPECT_THAT(itemNames(shop.items),
              ElementsAre("folder orders", "request List orders", "request Get a file",
                          "request yearReport", "request POST /coupons", "request Broken parts"));

  Json data = collectionData(app, shop.id);
  // A relative server is kept as written.
  EXPECT_EQ(data["variables"][0],
            Json({{"key", "baseUrl"}, {"value", "/api/v2"}, {"enabled", true}, {"secret", false}}));
  std::vector<std::string> keys;
  for (const auto& row : data["variables"]) keys.push_back(row["key"]);
  // baseUrl comes first, followed by one variable for each auth value that is referred to.
  EXPECT_THAT(keys, ElementsAre("baseUrl", "username", "password", "apiKey"));
  EXPECT_EQ(data["auth"]["type"], "basic");
  EXPECT_EQ(data["auth"]["basicUsername"], "{{username}}");
  EXPECT_EQ(data["auth"]["basicPassword"], "{{password}}");

  // A path item reached through a reference.
  EXPECT_EQ(request(shop, "List orders")["url"], "{{baseUrl}}/orders");

  // The path item's own server, "examples" of a 3.1 schema, enum and list examples.
  const Json& report = request(shop, "yearReport");
  // The path item's own server takes the place of {{baseUrl}}, and the list example is written
  // into the query as 1,2,3.
  EXPECT_EQ(report["url"], "https://reports.shop.test/reports/:year?ids=1,2,3");
  EXPECT_EQ(report["pathVariables"], Json::array({kv("year", "2024")}));
  // format is optional and therefore off, with its value taken from the enum; ids is on and holds
  // its list example joined by commas.
  EXPECT_EQ(report["params"], Json::array({kv("format", "pdf", false), kv("ids", "1,2,3")}));
  EXPECT_EQ(report["auth"]["type"], "unsupported");
  EXPECT_EQ(report["auth"]["postmanType"], "openIdConnect");

  // A vendor JSON type keeps its Content-Type; allOf parts merge; nullable types sample their
  // other type.
  const Json& coupons = request(shop, "POST /coupons");
  EXPECT_EQ(coupons["headers"], Json::array({kv("Content-Type", "application/vnd.shop+json")}));
  // language is json because the vendor type ends in +json, while the header keeps the exact media
  // type.
  EXPECT_EQ(coupons["body"]["language"], "json");
  EXPECT_EQ(Json::parse(coupons["body"]["raw"].get<std::string>()),
            Json::parse(R"({"code":"SAVE10","percent":5,"active":true,"note":"string"})"));
  EXPECT_EQ(coupons["auth"]["type"], "apikey");
  EXPECT_EQ(coupons["auth"]["apikeyIn"], "query");
  // Only one scheme of the combined requirement is used, here the query API key named key, as the
  // warning below says.
  EXPECT_EQ(coupons["auth"]["apikeyKey"], "key");

  const Json& broken = request(shop, "Broken parts");
  EXPECT_EQ(broken["auth"]["type"], "none");
  EXPECT_EQ(broken["params"], Json::array());
  // A request with broken parts still imports. Whatever could not be resolved is left out, leaving
  // no query rows and an empty raw body.
  EXPECT_EQ(broken["body"]["raw"], "");

  EXPECT_THAT(
      warningLines(shop.report),
      ElementsAre(
          "Shop API › Get a file: Path parameter name shares a path segment with other text; "
          "fill it in by hand",
          "Shop API › yearReport: Security scheme oidc (openIdConnect) is not supported; "
          "requests are sent without it",
          "Shop API › POST /coupons: The security requirement combines several schemes; only "
          "apiKeyQuery is used",
          "Shop API › Broken parts: Reference #/components/parameters/Missing points to "
          "nothing; it is left out",
          "Shop API › Broken parts: Reference #/components/schemas/Loop leads back to itself; "
          "the cycle is cut",
          "Shop API › Broken parts: Security scheme ghostScheme is not defined; requests are "
          "sent without auth",
          "Shop API: Webhooks are not imported: 1"));
}

TEST(OpenApiImport, Swagger20FromSchemesHostAndBasePath) {
  TestApp app;
  Imported legacy = importFixture(app, "openapi/legacy-2.0.json");
  const Json& entry = legacy.report["collections"][0];
  EXPECT_EQ(entry["name"], "Legacy Store");
  EXPECT_EQ(entry["schema"], "Swagger 2.0");
  EXPECT_THAT(itemNames(legacy.items),
              ElementsAre("folder items", "request Get an item", "request putItem", "folder images",
                          "request Upload an image", "request Log in", "request Post a feed"));
  Json data = collectionData(app, legacy.id);
  EXPECT_EQ(data["description"], "The old store.");
  // baseUrl joins the scheme, the host with its port, and basePath.
  EXPECT_EQ(data["variables"][0]["value"], "http://store.test:8080/v1");
  EXPECT_EQ(data["auth"]["type"], "apikey");
  EXPECT_EQ(data["auth"]["apikeyKey"], "api_key");
  EXPECT_EQ(data["auth"]["apikeyIn"], "query");

  const Json& get = request(legacy, "Get an item");
  EXPECT_EQ(get["url"], "{{baseUrl}}/items/:itemId");
  EXPECT_EQ(get["pathVariables"], Json::array({kv("itemId", "42")}));
  // A boolean example becomes the text false, and the row is off because the parameter is
  // optional.
  EXPECT_EQ(get["params"], Json::array({kv("verbose", "false", false)}));

  const Json& put = request(legacy, "putItem");
  EXPECT_EQ(put["auth"]["type"], "basic");
  EXPECT_EQ(put["body"]["language"], "json");
  EXPECT_EQ(Json::parse(put["body"]["raw"].get<std::string>()),
            Json::parse(R"({"name":"Lamp","tags":["string"],"price":0.0})"));

  const Json& upload = request(legacy, "Upload an image");
  EXPECT_EQ(upload["body"]["mode"], "formdata");
  EXPECT_EQ(upload["body"]["formdata"][0]["value"], "main");
  EXPECT_EQ(upload["body"]["formdata"][1]["kind"], "file");
  // Swagger 2.0 form parameters also become formdata rows, and an oauth2 scheme is reported just
  // as it is in 3.0.
  EXPECT_EQ(upload["auth"]["postmanType"], "oauth2");

  const Json& login = request(legacy, "Log in");
  EXPECT_EQ(login["body"]["mode"], "urlencoded");
  // password gets an empty value, not the word string that JSON samples use.
  EXPECT_EQ(login["body"]["urlencoded"], Json::array({kv("user", "ann"), kv("password", "")}));

  const Json& feed = request(legacy, "Post a feed");
  EXPECT_EQ(feed["body"]["raw"], "<feed/>");
  EXPECT_EQ(feed["body"]["language"], "xml");
  // The XML example is kept as written, with language xml and an explicit Content-Type header.
  EXPECT_EQ(feed["headers"], Json::array({kv("Content-Type", "application/xml")}));
}

TEST(OpenApiImport, RecognisedButBrokenDescriptionsStoreNothing) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each case is recognised as a description by its openapi or swagger key and then rejected. A
  // null reason marks the YAML case, whose message is checked only by its prefix and line.
  const Case cases[] = {
      {R"({"openapi": "3.0.1", "info": {"title": "T"}, "paths": []})",
       "Broken OpenAPI description: paths is not an object"},
      {R"({"swagger": "2.0", "info": {"title": "T"}})",
       "Broken OpenAPI description: it has no paths"},
      {R"({"openapi": "3.1.0", "info": "T", "paths": {}})",
       "Broken OpenAPI description: info is not an object"},
      {R"({"openapi": "4.0.0", "paths": {}})",
       "OpenAPI version 4.0.0 is not supported; import versions 2.0, 3.0 and 3.1"},
      {R"({"swagger": "1.2", "paths": {}})",
       "OpenAPI version 1.2 is not supported; import versions 2.0, 3.0 and 3.1"},
      {"openapi: 3.0.0\ninfo: title: x: y\npaths: {}\n", nullptr},
  };
  TestApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ok means the command itself succeeded: a rejected document is reported under skipped rather
    // than as an error.
    Json report = app.ok("import_text", Json{{"text", c.text}});
    EXPECT_EQ(report["collections"], Json::array());
    // documents still counts the rejected document.
    EXPECT_EQ(report["documents"], 1);
    ASSERT_EQ(report["skipped"].size(), 1u);
    EXPECT_EQ(report["skipped"][0]["source"], "Pasted text");
    std::string reason = report["skipped"][0]["reason"];
    if (c.reason != nullptr) {
      EXPECT_EQ(reason, c.reason);
    } else {
      EXPECT_EQ(reason.rfind("Broken YAML: ", 0), 0u) << reason;
      EXPECT_NE(reason.find("line 2"), std::string::npos) << reason;
    }
  }
  // Checked once after all six cases: none of them stored anything.
  EXPECT_EQ(countRows(app, "SELECT count(*) FROM collections"), 0);
  EXPECT_EQ(countRows(app, "SELECT count(*) FROM items"), 0);
}

TEST(OpenApiImport, SamplesAreBoundedInDepthAndSize) {
  // Eleven levels of nested objects, and a schema whose every level refers to the next one
  // twelve times: 12^5 values if nothing stopped it.
  Json deep = Json{{"type", "string"}};
  // Wraps the string schema in 12 objects, so a full sample would be 12 levels deep.
  for (int i = 0; i < 12; ++i) deep = Json{{"type", "object"}, {"properties", {{"in", deep}}}};
  Json schemas = Json::object();
  // L0 to L4 each have 12 properties that all refer to the next level, and L5 is an integer. A
  // full sample of L0 would therefore hold 12^5 = 248832 integers.
  for (int level = 0; level < 5; ++level) {
    Json properties = Json::object();
    for (int i = 0; i < 12; ++i) {
      properties["p" + std::to_string(i)] =
          Json{{"$ref", "#/components/schemas/L" + std::to_string(level + 1)}};
    }
    schemas["L" + std::to_string(level)] = Json{{"type", "object"}, {"properties", properties}};
  }
  schemas["L5"] = Json{{"type", "integer"}};
  // Wraps a schema as an application/json request body.
  auto bodyOf = [](const Json& schema) {
    return Json{{"content", {{"application/json", {{"schema", schema}}}}}};
  };
  Json document = {{"openapi", "3.0.0"},
                   {"info", {{"title", "Bounds"}}},
                   {"paths",
                    {{"/deep", {{"post", {{"summary", "Deep"}, {"requestBody", bodyOf(deep)}}}}},
                     {"/wide",
                      {{"post",
                        {{"summary", "Wide"},
                         {"requestBody", bodyOf(Json{{"$ref", "#/components/schemas/L0"}})}}}}}}},
                   {"components", {{"schemas", schemas}}}};
  TestApp app;
  // The document is passed as JSON text, which import_text takes the same way as a pasted
  // description.
  Json report = app.ok("import_text", Json{{"text", dumpJson(document)}});
  ASSERT_EQ(report["collections"].size(), 1u);
  EXPECT_THAT(warningLines(report),
              ElementsAre("Bounds › Deep: The example body is cut at nesting depth 10",
                          "Bounds › Wide: The example body is cut at 10000 values"));
  auto items = itemsOf(app, report["collections"][0]["id"]);
  Json sample = Json::parse(itemNamed(items, "Deep").data["body"]["raw"].get<std::string>());
  int levels = 0;
  // Counts the nested in members of the Deep sample, stopping at the first value that is not an
  // object or has no in member.
  for (const Json* at = &sample; at->is_object() && at->contains("in"); at = &(*at)["in"]) ++levels;
  // Ten of the twelve in levels remain.
  EXPECT_EQ(levels, 10);
  std::string wide = itemNamed(items, "Wide").data["body"]["raw"];
  // The Wide sample is cut at 10000 values, so its text stays well short of what 248832 values
  // would need but is still over 10000 characters.
  EXPECT_LT(wide.size(), 1'000'000u);
  EXPECT_GT(wide.size(), 10'000u);
}

// Paths are let go once converted unless something refers into them: a later path item or
// parameter taken from an earlier path still finds it, whichever way the pointer is written.
TEST(OpenApiImport, ReferencesIntoEarlierPathsStillResolve) {
  // A 300-character note makes the body long; the postmanRaw check below uses it to show the text
  // is stored whole.
  std::string note(300, 'n');
  Json pets = {
      {"get",
       {{"summary", "List pets"},
        {"parameters", {{{"name", "limit"}, {"in", "query"}, {"required", true}, {"example", 5}}}},
        {"requestBody",
         {{"content", {{"application/json", {{"example", {{"note", note}, {"q", "\"x\""}}}}}}}}}}}};
  // The same pointer is written three ways: plain, with the p as %70, and with the t as %74. Each
  // must resolve to the same path.
  for (const char* prefix : {"#/paths/", "#/%70aths/", "#/pa%74hs/"}) {
    SCOPED_TRACE(prefix);
    Json document = {
        {"openapi", "3.0.3"},
        {"info", {{"title", "Zoo"}}},
        {"paths",
         {{"/pets", pets},
          {"/animals", {{"$ref", std::string(prefix) + "~1pets"}}},
          {"/cats",
           {{"get",
             {{"summary", "List cats"},
              {"parameters", {{{"$ref", std::string(prefix) + "~1pets/get/parameters/0"}}}}}}}}}}};
    TestApp app;
    Json report = app.ok("import_text", Json{{"text", dumpJson(document)}});
    ASSERT_EQ(report["collections"].size(), 1u);
    // No warnings: every reference resolved even though /pets was converted first.
    EXPECT_EQ(report["warnings"], Json::array());
    auto items = itemsOf(app, report["collections"][0]["id"]);
    ASSERT_EQ(items.size(), 3u);
    // limit is required, so it is on and appears in each URL with its example value 5.
    EXPECT_EQ(items[0].data["url"], "{{baseUrl}}/pets?limit=5");
    EXPECT_EQ(items[1].data["url"], "{{baseUrl}}/animals?limit=5");
    // The referenced path item brings its request body along unchanged.
    EXPECT_EQ(items[1].data["body"], items[0].data["body"]);
    EXPECT_EQ(items[2].name, "List cats");
    EXPECT_EQ(items[2].data["url"], "{{baseUrl}}/cats?limit=5");
    // The long body is stored whole in the Postman text too.
    for (const auto& item : {items[0], items[1]}) {
      // postmanRaw is stored JSON text. Its request.body.raw must equal the item's body,
      // 300-character note included.
      Json raw = Json::parse(item.postmanRaw);
      EXPECT_EQ(raw["request"]["body"]["raw"], item.data["body"]["raw"]);
      EXPECT_NE(item.data["body"]["raw"].get<std::string>().find(note), std::string::npos);
    }
  }
}

TEST(OpenApiImport, YamlInFoldersArchivesAndPastedText) {
  TestApp app;
  TempDir dir;
  std::string yaml = fixtureText("openapi/petstore-3.0.yaml");
  // specs holds one description and one unrelated YAML file.
  std::filesystem::create_directory(dir.file("specs"));
  writeFile(dir.file("specs/pets.yaml"), yaml);
  // Other YAML in a folder is not a description and is passed over as before.
  writeFile(dir.file("specs/ci.yml"), "steps:\n  - run: make\n");
  // The archive likewise holds one description under a nested path and one unrelated YAML file.
  writeFile(dir.file("bundle.zip"),
            makeZip({{"api/pets.yml", yaml}, {"notes.yaml", "title: notes\n"}}));
  // A folder and an archive are imported in one call, and each description found becomes its own
  // collection.
  Json report =
      app.ok("import_paths", Json{{"paths", {dir.file("specs"), dir.file("bundle.zip")}}});
  ASSERT_EQ(report["collections"].size(), 2u) << dumpJson(report);
  EXPECT_EQ(report["collections"][0]["source"], "specs/pets.yaml");
  // A source inside an archive reads as the archive name, ›, then the entry's path.
  EXPECT_EQ(report["collections"][1]["source"], "bundle.zip › api/pets.yml");
  EXPECT_EQ(report["skipped"], Json::array());
  // documents counts only the two descriptions; the unrelated YAML files are neither counted nor
  // listed as skipped.
  EXPECT_EQ(report["documents"], 2);

  Json pasted = app.ok("import_text", Json{{"text", yaml}});
  ASSERT_EQ(pasted["collections"].size(), 1u);
  EXPECT_EQ(pasted["collections"][0]["source"], "Pasted text");
  EXPECT_EQ(pasted["collections"][0]["requests"], 9);

  // Chosen on its own, YAML that is not a description is still not importable.
  writeFile(dir.file("other.yaml"), "openapi_like: no\n");
  Json other = app.ok("import_paths", Json{{"paths", {dir.file("other.yaml")}}});
  // A lone YAML file with no openapi or swagger key is rejected with the generic message.
  EXPECT_EQ(other["skipped"][0]["reason"], "Not a JSON or ZIP file");
}

TEST(OpenApiImport, YamlLimitsApplyToDescriptions) {
  TestApp app;
  std::string deep = "openapi: 3.0.0\ninfo: {title: Deep}\npaths: {}\nx-deep: ";
  // 130 nested flow sequences exceed the YAML parser's recursion limit, and the error reports a
  // line and column.
  for (int i = 0; i < 130; ++i) deep += "[";
  for (int i = 0; i < 130; ++i) deep += "]";
  Json report = app.ok("import_text", Json{{"text", deep}});
  ASSERT_EQ(report["skipped"].size(), 1u);
  EXPECT_EQ(report["skipped"][0]["reason"],
            "Broken YAML: recursion limit exceeded at line 4 column 136");

  std::string bomb =
      "openapi: 3.0.0\ninfo: {title: Bomb}\npaths: {}\na: &a [x, x, x, x, x, x, x, x]\n";
  // Levels b to h each list the previous anchor eight times, so h alone stands for 8^8 = 16777216
  // x values. The parser must refuse the document rather than expand them all.
  for (char level = 'b'; level <= 'h'; ++level) {
    bomb += std::string(1, level) + ": &" + level + " [";
    // i is zero only for the first alias, which is the one written without a leading comma.
    for (int i = 0; i < 8; ++i) bomb += std::string(i ? ", *" : "*") + static_cast<char>(level - 1);
    bomb += "]\n";
  }
  Json bombed = app.ok("import_text", Json{{"text", bomb}});
  ASSERT_EQ(bombed["skipped"].size(), 1u);
  EXPECT_EQ(bombed["skipped"][0]["reason"].get<std::string>().rfind(
                "Broken YAML: aliases expand to too many values at line ", 0),
            0u);
  // Neither document stored a collection.
  EXPECT_EQ(countRows(app, "SELECT count(*) FROM collections"), 0);
}

TEST(OpenApiImport, RussianReport) {
  TestApp app;
  // The language setting stays in effect for the app, so both reports below come back in Russian.
  app.ok("set_language", Json{{"lang", "ru"}});
  Json report = app.ok("import_paths", Json{{"paths", {fixtureFile("openapi/shop-3.1.json")}}});
  // IsSupersetOf checks just these two translated warnings, in any order, among all of them.
  EXPECT_THAT(warningLines(report),
              IsSupersetOf({"Shop API: Вебхуки не импортируются: 1",
                            "Shop API › Broken parts: Ссылка #/components/schemas/Loop ведёт "
                            "сама к себе: цикл прерван"}));
  // A swagger key with no paths gives the translated no-paths reason and the translated
  // pasted-text source.
  Json broken = app.ok("import_text", Json{{"text", R"({"swagger": "2.0"})"}});
  EXPECT_EQ(broken["skipped"][0]["reason"], "Повреждённое описание OpenAPI: в нём нет путей");
  EXPECT_EQ(broken["skipped"][0]["source"], "Вставленный текст");
}

}  // namespace
}  // namespace qd::test
