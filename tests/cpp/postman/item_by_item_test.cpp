// Collections are read item by item while they are stored (postman/deferred_items.h). These tests
// hold the stored rows to what a whole-tree reading of the same text gives, including the texts
// the item-by-item reading must hand back to a whole reading.
#include <gtest/gtest.h>

#include "lib/json_reader.h"
#include "postman/deferred_items.h"
#include "postman/import_test_support.h"

namespace qd::test {
namespace {

Json importText(TestApp& app, const std::string& text) {
  return app.ok("import_text", Json{{"text", text}});
}

struct Expected {
  std::string kind;
  std::string raw;
};

// The rows the importer stores for a tree of items, in insertion order.
void expectedRows(const Json& items, std::vector<Expected>& out) {
  if (!items.is_array()) return;
  for (const auto& element : items) {
    if (!element.is_object()) continue;
    auto children = element.find("item");
    if (children != element.end() && children->is_array()) {
      Json without = element;
      without.erase("item");
      out.push_back({"folder", dumpJson(without)});
      expectedRows(*children, out);
    } else if (element.contains("request")) {
      out.push_back({"request", dumpJson(element)});
    }
  }
}

long long rowsWithRaw(TestApp& app, const std::string& table, const std::string& raw) {
  return app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT COUNT(*) FROM " + table + " WHERE postman_raw = ?");
    q.bind(1, raw);
    q.executeStep();
    return q.getColumn(0).getInt64();
  });
}

void expectStoredAsTree(TestApp& app, const std::string& collectionId, const Json& collection) {
  std::vector<Expected> expected;
  expectedRows(collection["item"], expected);
  auto rows = itemsOf(app, collectionId);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].postmanRaw, expected[i].raw);
  }
  Json without = collection;
  without.erase("item");
  EXPECT_EQ(app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT postman_raw FROM collections WHERE id = ?");
    q.bind(1, collectionId);
    q.executeStep();
    return q.getColumn(0).getString();
  }),
            dumpJson(without));
}

Json request(const std::string& name, const Json& extra = Json::object()) {
  Json element = {{"name", name}, {"request", {{"method", "POST"}, {"url", "https://x.test/"}}}};
  for (auto it = extra.begin(); it != extra.end(); ++it) element[it.key()] = it.value();
  return element;
}

// Nested folders, members named "item" inside requests, non-objects among the items, and escapes
// everywhere. tiny puts a number in the innermost request that nlohmann reads (as 0) but the quick
// reader leaves to it, so the whole text is read at once.
std::string treeText(bool tiny = false) {
  Json inner = {{"name", "Inner \"folder\""},
                {"item", Json::array({request("Deep", {{"tiny", "TINY"}}), 7, "text"})}};
  Json folder = {
      {"name", "Outer é"},
      {"description", "line\nbreak"},
      {"item",
       Json::array(
           {inner, request("Odd", {{"body", {{"item", Json::array({Json{{"a", 1}}})}}}})})}};
  Json collection = {
      {"info",
       {{"name", "Tree"},
        {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
      {"item", Json::array({request("First"), folder, Json::object(), request("Last \\u")})}};
  std::string text = collection.dump(2);
  if (tiny) text.replace(text.find("\"TINY\""), 6, "1e-400");
  return text;
}

TEST(ItemByItem, StoredRowsMatchAWholeTreeReading) {
  for (bool tiny : {false, true}) {
    SCOPED_TRACE(tiny);
    const std::string text = treeText(tiny);
    Json tree = Json::parse(text);
    EXPECT_EQ(postman::readDocumentLazily(text).has_value(), !tiny);

    TestApp app;
    Json report = importText(app, text);
    ASSERT_EQ(report["collections"].size(), 1u);
    EXPECT_EQ(report["collections"][0]["folders"], 2);
    EXPECT_EQ(report["collections"][0]["requests"], 4);
    expectStoredAsTree(app, report["collections"][0]["id"], tree);
  }
}

TEST(ItemByItem, WrappedAndListedCollectionsAreStoredLikeWholeTrees) {
  Json collection = Json::parse(treeText());
  Json wrapped = {{"collection", collection}};
  Json environment = {
      {"name", "Env"}, {"values", Json::array()}, {"item", Json::array({Json{{"kept", "as is"}}})}};
  Json listed = Json::array({collection, environment, wrapped});

  TestApp app;
  Json report = importText(app, dumpJson(wrapped));
  expectStoredAsTree(app, report["collections"][0]["id"], collection);

  // An environment holding an "item" member makes the whole text be read at once; its stored
  // text keeps that member intact.
  EXPECT_FALSE(postman::readDocumentLazily(dumpJson(listed)).has_value());
  TestApp second;
  report = importText(second, dumpJson(listed));
  ASSERT_EQ(report["collections"].size(), 2u);
  ASSERT_EQ(report["environments"].size(), 1u);
  expectStoredAsTree(second, report["collections"][0]["id"], collection);
  EXPECT_EQ(rowsWithRaw(second, "environments", dumpJson(environment)), 1);
}

TEST(ItemByItem, RepeatedItemMembersKeepTheLastLikeAWholeReading) {
  std::string text =
      R"({"info":{"name":"Twice","schema":"collection/v2.1"},)"
      R"("item":[{"name":"Gone","request":"https://x.test/gone"}],)"
      R"("item":[{"name":"F","item":[{"name":"Old","request":"a"}],"item":[{"name":"New","request":"b"}]}]})";
  TestApp app;
  Json report = importText(app, text);
  Json tree = Json::parse(text);
  expectStoredAsTree(app, report["collections"][0]["id"], tree);
  auto rows = itemsOf(app, report["collections"][0]["id"]);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].name, "New");
}

TEST(ItemByItem, ABrokenItemRefusesTheWholeDocumentBeforeAnythingIsStored) {
  std::string text = treeText();
  Json tree = Json::parse(text);
  // Break the innermost request: its text is only checked, not built, on the first pass.
  auto at = text.find("\"Deep\"");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "\x01");
  std::string expected;
  try {
    parseJson(text);
  } catch (const AppError& error) {
    expected = error.text().substr(std::string("Invalid JSON: ").size());
  }
  ASSERT_FALSE(expected.empty());

  TestApp app;
  Json report = importText(app, text);
  ASSERT_EQ(report["skipped"].size(), 1u);
  EXPECT_EQ(report["skipped"][0]["reason"], "Broken JSON: " + expected);
  EXPECT_NE(expected.find(" at line "), std::string::npos) << expected;
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM items"), 0);
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM collections"), 0);
}

TEST(ItemByItem, PlaceholdersStandOnlyWhereAsked) {
  std::string text =
      R"({"item":[{"a":1},2,{"item":[{"b":2}]}],"x":{"item":[{"c":3}],"y":{"item":[{"d":4}]}}})";
  auto read = readJsonDeferring(text, JsonDeferral{"item", 2});
  ASSERT_TRUE(read.has_value());
  const Json& top = read->value["item"];
  EXPECT_TRUE(isDeferredJson(top[0]));
  EXPECT_EQ(top[1], 2);
  EXPECT_TRUE(isDeferredJson(top[2]));
  EXPECT_TRUE(isDeferredJson(read->value["x"]["item"][0]));
  EXPECT_EQ(read->value["x"]["y"]["item"][0], Json({{"d", 4}}));  // three deep: built
  EXPECT_EQ(read->deferredArrays, 2u);

  EXPECT_EQ(deferredText(text, top[0]), R"({"a":1})");
  auto folder = readDeferred(text, top[2], JsonDeferral{"item", 1});
  ASSERT_TRUE(folder.has_value());
  ASSERT_TRUE(isDeferredJson(folder->value["item"][0]));
  EXPECT_EQ(deferredText(text, folder->value["item"][0]), R"({"b":2})");
  EXPECT_EQ(postman::loadItem(text, folder->value["item"][0]), Json({{"b", 2}}));

  // Broken text inside a placeholder's element is still found on the first pass.
  EXPECT_FALSE(readJsonDeferring(R"({"item":[{"a":tru}]})", JsonDeferral{"item", 1}));
  EXPECT_FALSE(readJsonDeferring(R"({"item":[{"a":1e400}]})", JsonDeferral{"item", 1}));
  EXPECT_FALSE(readJsonDeferring("{\"item\":[{\"a\":\"\xC3\"}]}", JsonDeferral{"item", 1}));
}

}  // namespace
}  // namespace qd::test
