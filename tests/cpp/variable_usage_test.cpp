/*
 * Checks the variable_usage command end to end: each test builds collections, folders and requests
 * through TestApp, asks for the usage list of one collection, and checks per name the total number
 * of {{name}} references and the number of documents holding them. Together the cases show which
 * request, folder and collection fields are scanned, which disabled entries and body parts are
 * skipped, how rows are ordered, and how unreadable data and unknown collections are handled.
 */
#include <gtest/gtest.h>

#include "support/test_app.h"

namespace qd {
namespace {

using test::TestApp;

// Turns the command's rows into name -> (count, items) for lookup; a repeated name would keep only
// its last row.
std::map<std::string, std::pair<int, int>> usageByName(const Json& list) {
  std::map<std::string, std::pair<int, int>> out;
  for (const auto& row : list) out[row["name"]] = {row["count"], row["items"]};
  return out;
}

TEST(VariableUsage, CountsReferencesAndDocuments) {
  TestApp app;
  // The collection itself is a document: its basic-auth username and enabled variable a are
  // scanned, while disabled variable b is not.
  auto c = app.ok("create_collection",
                  {{"name", "C"},
                   {"data",
                    {{"auth", {{"type", "basic"}, {"basicUsername", "{{user}}"}}},
                     {"variables",
                      {{{"key", "a"}, {"value", "{{fromVar}}"}},
                       {{"key", "b"}, {"value", "{{offVar}}"}, {"enabled", false}}}}}}})["id"];
  auto folder = app.ok("create_folder", {{"collectionId", c}, {"name", "F"}})["id"];
  app.ok("save_folder", {{"id", folder},
                         {"name", "F"},
                         {"data", {{"auth", {{"type", "bearer"}, {"bearerToken", "{{token}}"}}}}}});
  // token appears twice in the url and once in header X, which gives three in this document; with
  // the folder's bearer token that makes four references in two documents.
  Json request = {
      {"url", "{{host}}/{{token}}?q={{token}}"},
      {"headers",
       {{{"key", "X"}, {"value", "{{token}}"}},
        {{"key", "{{offHeader}}"}, {"value", "{{offHeader}}"}, {"enabled", false}}}},
      {"params", {{{"key", "p"}, {"value", "{{offParam}}"}, {"enabled", false}}}},
      {"pathVariables", {{{"key", "id"}, {"value", "{{pathVar}}"}, {"enabled", false}}}},
      {"body",
       {{"mode", "formdata"},
        {"raw", "{{notRaw}}"},
        {"formdata",
         {{{"key", "{{fieldKey}}"}, {"value", "{{fileValue}}"}, {"kind", "file"}},
          {{"key", "t"}, {"value", "{{textValue}}"}},
          {{"key", "{{offField}}"}, {"enabled", false}}}}}},
      {"auth", {{"type", "apikey"}, {"apikeyKey", "k"}, {"apikeyValue", "{{$guid}}"}}}};
  // Disabled headers, params and form fields are skipped, but the disabled path variable is still
  // counted. In formdata mode a file field's value and the raw text are not scanned.
  app.ok("create_request",
         {{"collectionId", c}, {"parentId", folder}, {"name", "R"}, {"data", request}});
  // Another document using host once: host is in two documents.
  app.ok("create_request",
         {{"collectionId", c},
          {"name", "R2"},
          {"data",
           {{"url", "{{host}}"},
            {"auth", {{"type", "bearer"}, {"bearerToken", "{{inactiveAuthIsStillBearer}}"}}}}}});
  // Different collection: not counted.
  auto other = app.ok("create_collection", {{"name", "O"}})["id"];
  app.ok("create_request",
         {{"collectionId", other}, {"name", "R"}, {"data", {{"url", "{{host}}"}}}});

  auto list = app.ok("variable_usage", {{"collectionId", c}});
  auto usage = usageByName(list);
  // Three references come from the request and one from the folder, so the pair is (4, 2).
  EXPECT_EQ(usage["token"], std::make_pair(4, 2));  // three in the request, one in the folder
  // Only R and R2 count; the request in collection O is excluded.
  EXPECT_EQ(usage["host"], std::make_pair(2, 2));
  EXPECT_EQ(usage["pathVar"], std::make_pair(1, 1));
  EXPECT_EQ(usage["fieldKey"], std::make_pair(1, 1));
  EXPECT_EQ(usage["textValue"], std::make_pair(1, 1));
  EXPECT_EQ(usage["$guid"], std::make_pair(1, 1));
  EXPECT_EQ(usage["user"], std::make_pair(1, 1));
  EXPECT_EQ(usage["fromVar"], std::make_pair(1, 1));
  EXPECT_EQ(usage["inactiveAuthIsStillBearer"], std::make_pair(1, 1));
  for (const char* absent :
       {"offVar", "offHeader", "offParam", "offField", "fileValue", "notRaw"}) {
    EXPECT_EQ(usage.count(absent), 0u) << absent;
  }
  // Most used documents first, then names in byte order.
  ASSERT_GE(list.size(), 3u);
  // host and token both appear in two documents, so byte order puts host first. Among the
  // one-document names, '$' sorts before any letter, so $guid comes third.
  EXPECT_EQ(list[0]["name"], "host");
  EXPECT_EQ(list[1]["name"], "token");
  EXPECT_EQ(list[2]["name"], "$guid");
  // The row's keys are written in the order name, count, items.
  EXPECT_EQ(dumpJson(list[0]), R"({"name":"host","count":2,"items":2})");
}

TEST(VariableUsage, BodyModesDecideWhatIsScanned) {
  TestApp app;
  auto c = app.ok("create_collection", {{"name", "C"}})["id"];
  auto add = [&](const Json& body) {
    app.ok("create_request", {{"collectionId", c}, {"name", "r"}, {"data", {{"body", body}}}});
  };
  // Raw mode scans only the raw text, so graphqlQuery is ignored.
  add({{"mode", "raw"}, {"raw", "{{raw}}"}, {"graphqlQuery", "{{nope}}"}});
  // GraphQL mode scans both the query and the variables text, where {{v}} sits inside a JSON
  // string.
  add({{"mode", "graphql"}, {"graphqlQuery", "{{q}}"}, {"graphqlVariables", "{\"a\":\"{{v}}\"}"}});
  add({{"mode", "urlencoded"},
       {"urlencoded",
        {{{"key", "{{uk}}"}, {"value", "{{uv}}"}}, {{"key", "{{off}}"}, {"enabled", false}}}}});
  // File mode scans neither raw nor file.
  add({{"mode", "file"}, {"raw", "{{nope}}"}, {"file", "{{notScanned}}"}});
  auto usage = usageByName(app.ok("variable_usage", {{"collectionId", c}}));
  for (const char* name : {"raw", "q", "v", "uk", "uv"})
    EXPECT_EQ(usage[name], std::make_pair(1, 1)) << name;
  for (const char* name : {"nope", "off", "notScanned"}) EXPECT_EQ(usage.count(name), 0u) << name;
}

TEST(VariableUsage, UnreadableDocumentsCountAsDefaultsAndMissingCollectionFails) {
  TestApp app;
  auto c = app.ok("create_collection", {{"name", "C"}})["id"].get<std::string>();
  app.ok("create_request", {{"collectionId", c}, {"name", "r"}, {"data", {{"url", "{{x}}"}}}});
  // Replaces every stored item's data with text that is not JSON. Such a document is read as
  // having no fields, so the result is an empty list and not an error.
  app.state->db.with([&](SQLite::Database& db) { db.exec("UPDATE items SET data = 'nope'"); });
  EXPECT_EQ(app.ok("variable_usage", {{"collectionId", c}}), Json::array());
  EXPECT_EQ(app.fails("variable_usage", {{"collectionId", "missing"}}),
            "Not found: collection missing");
}

}  // namespace
}  // namespace qd
