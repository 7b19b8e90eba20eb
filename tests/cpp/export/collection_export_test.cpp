/*
 * Checks the Postman collection and environment exporters on in-memory inputs. App-made documents
 * must produce complete output alone. When stored Postman text exists, it is merged: ids,
 * unmodelled keys, variable types and description formats are kept, while modelled values come
 * from the documents. Ids are kept unique across the file, and stored text that cannot be read or
 * is not an object is ignored.
 */
#include <gtest/gtest.h>

#include <regex>

#include "export/collection_export.h"
#include "export/environment_export.h"

namespace qd {
namespace {

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Matches the lowercase version-4 UUID form: the third group starts with 4 and the fourth with 8,
// 9, a or b.
bool isUuid(const Json& value) {
  static const std::regex uuid(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return value.is_string() && std::regex_match(value.get<std::string>(), uuid);
}

// Builds an ExportItem as name, document, optional stored Postman text and child items; requests
// have no children.
ExportItem requestItem(const std::string& name, const char* document,
                       std::optional<std::string> raw = std::nullopt) {
  return {name, RequestData::fromJson(Json::parse(document)), std::move(raw), {}};
}

ExportItem folderItem(const std::string& name, const char* document,
                      std::vector<ExportItem> children,
                      std::optional<std::string> raw = std::nullopt) {
  return {name, FolderData::fromJson(Json::parse(document)), std::move(raw), std::move(children)};
}

TEST(CollectionExport, AppMadeCollectionIsWrittenFromItsDocumentsAlone) {
  ExportCollection collection;
  collection.name = "Shop";
  collection.data =
      CollectionData::fromJson(Json::parse(R"({"description": "The shop API", "variables": [
        {"key": "baseUrl", "value": "https://shop.test"},
        {"key": "token", "value": "s3", "secret": true, "enabled": false, "description": "d"}]})"));
  // The folder's "none" auth must export as Postman "noauth". The request in it has no auth, so it
  // inherits and gets no auth key.
  collection.items.push_back(folderItem("Orders", R"({"auth": {"type": "none"}})",
                                        {requestItem("List", R"({"url": "{{baseUrl}}/orders"})")}));
  collection.items.push_back(requestItem("Ping", R"({"method": "HEAD", "url": "{{baseUrl}}"})"));

  // Without stored text, info gets a fresh id and the fixed v2.1.0 schema, and top-level keys
  // follow the modelled order.
  Json out = exportCollection(collection);
  EXPECT_EQ(keysOf(out), (std::vector<std::string>{"info", "item", "variable"}));
  EXPECT_EQ(keysOf(out["info"]),
            (std::vector<std::string>{"_postman_id", "name", "description", "schema"}));
  EXPECT_TRUE(isUuid(out["info"]["_postman_id"]));
  EXPECT_EQ(out["info"]["name"], "Shop");
  EXPECT_EQ(out["info"]["description"], "The shop API");
  EXPECT_EQ(out["info"]["schema"],
            "https://schema.getpostman.com/json/collection/v2.1.0/collection.json");
  // A secret variable becomes type "secret", a disabled one gets "disabled": true, and others are
  // "string"; a description is written only when present.
  EXPECT_EQ(out["variable"], Json::parse(R"([
    {"key": "baseUrl", "value": "https://shop.test", "type": "string"},
    {"key": "token", "value": "s3", "type": "secret", "disabled": true, "description": "d"}])"));

  const Json& folder = out["item"][0];
  EXPECT_EQ(keysOf(folder), (std::vector<std::string>{"name", "item", "auth"}));
  EXPECT_EQ(folder["auth"], Json::parse(R"({"type": "noauth"})"));
  const Json& list = folder["item"][0];
  EXPECT_EQ(keysOf(list), (std::vector<std::string>{"name", "request", "response"}));
  EXPECT_EQ(list["response"], Json::array());
  EXPECT_FALSE(list["request"].contains("auth"));
  EXPECT_EQ(out["item"][1]["request"]["method"], "HEAD");
  // Items without stored text get no id key.
  EXPECT_FALSE(out["item"][1].contains("id"));
}

TEST(CollectionExport, StoredPostmanIdIsStableAndAMissingOneIsNew) {
  ExportCollection imported;
  imported.name = "Imported";
  // A stored _postman_id is reused on every export, but the name always comes from the collection.
  imported.postmanRaw = R"({"info": {"_postman_id": "fixed-id", "name": "Old", "schema": "v2.0"}})";
  EXPECT_EQ(exportCollection(imported)["info"]["_postman_id"], "fixed-id");
  EXPECT_EQ(exportCollection(imported)["info"]["_postman_id"], "fixed-id");
  EXPECT_EQ(exportCollection(imported)["info"]["name"], "Imported");

  ExportCollection withoutId;
  withoutId.name = "No id";
  // Without a stored id, each export draws a new UUID, so two exports differ.
  withoutId.postmanRaw = R"({"info": {"name": "No id", "description": {"content": "old"}}})";
  Json first = exportCollection(withoutId);
  Json second = exportCollection(withoutId);
  EXPECT_TRUE(isUuid(first["info"]["_postman_id"]));
  EXPECT_NE(first["info"]["_postman_id"], second["info"]["_postman_id"]);
  // The empty document description removes the stored one.
  EXPECT_EQ(keysOf(first["info"]), (std::vector<std::string>{"name", "_postman_id", "schema"}));
}

TEST(CollectionExport, UnmodelledTopLevelKeysFollowTheModelledOnesInStoredOrder) {
  ExportCollection collection;
  collection.name = "C";
  collection.data = CollectionData::fromJson(Json::parse(
      R"({"auth": {"type": "bearer", "bearerToken": "t"}, "variables": [{"key": "v", "value": "1"}]})"));
  collection.postmanRaw = R"({
    "protocolProfileBehavior": {"strictSSL": false},
    "variable": [{"key": "v", "value": "0", "type": "any", "id": "var-1"}],
    "event": [{"listen": "prerequest", "script": {"exec": ["console.log(1);"],
               "type": "text/javascript"}}],
    "item": [{"name": "stale"}],
    "auth": {"type": "basic"},
    "info": {"_postman_id": "p", "name": "C"},
    "x-extension": [1, 2]
  })";
  Json out = exportCollection(collection);
  // Modelled keys come first in fixed order, then unmodelled stored keys in their stored order.
  EXPECT_EQ(keysOf(out), (std::vector<std::string>{"info", "item", "auth", "event", "variable",
                                                   "protocolProfileBehavior", "x-extension"}));
  // item is rebuilt from collection.items, so the stale stored item is not kept.
  EXPECT_EQ(out["item"], Json::array());
  EXPECT_EQ(out["auth"]["type"], "bearer");
  // The stored event array is copied as is, since the document here holds no scripts.
  EXPECT_EQ(out["event"].dump(), parseJson(*collection.postmanRaw)["event"].dump());
  // The value comes from the document, while type and id are kept from the stored row with the
  // same key.
  EXPECT_EQ(out["variable"],
            Json::parse(R"([{"key": "v", "value": "1", "type": "any", "id": "var-1"}])"));
  EXPECT_EQ(out["x-extension"], Json::parse("[1, 2]"));
}

// Each stored row matches at most one document variable, by key and in order; non-object rows such
// as "junk" are skipped.
TEST(CollectionExport, StoredVariablesAreMatchedByKeyOnceEach) {
  ExportCollection collection;
  collection.name = "C";
  collection.data = CollectionData::fromJson(Json::parse(R"({"variables": [
    {"key": "b", "value": "2"}, {"key": "a", "value": "1"}, {"key": "a", "value": "again"},
    {"key": "s", "value": "open"}]})"));
  collection.postmanRaw = R"({"variable": [
    {"key": "a", "value": "x", "id": "first-a"}, "junk", {"key": "b", "value": "y", "type": "number"},
    {"key": "s", "value": "z", "type": "secret"}]})";
  Json out = exportCollection(collection);
  // Trace: b takes the stored number type; the first a takes id first-a; the second a finds no
  // unused stored a, so it gets plain "string"; s is not secret in the document, so the stored
  // "secret" becomes "string".
  EXPECT_EQ(out["variable"], Json::parse(R"([
    {"key": "b", "value": "2", "type": "number"},
    {"key": "a", "value": "1", "id": "first-a", "type": "string"},
    {"key": "a", "value": "again", "type": "string"},
    {"key": "s", "value": "open", "type": "string"}])"));
}

TEST(CollectionExport, DuplicatedItemIdsAreMadeUniqueAcrossTheFile) {
  // The same stored text with id "same" is given to three requests to force duplicates.
  const char* source = R"({"id": "same", "name": "Get", "request": {"method": "GET"}})";
  ExportCollection collection;
  collection.name = "C";
  collection.items.push_back(requestItem("Get", "{}", source));
  collection.items.push_back(folderItem(
      "F", "{}",
      {requestItem("Get copy", "{}", source), requestItem("Other", "{}", R"({"id": "o"})")},
      R"({"id": "folder-id", "name": "F", "item": [{"name": "stale"}]})"));
  collection.items.push_back(requestItem("Get copy 2", "{}", source));
  collection.items.push_back(requestItem("Numeric id", "{}", R"({"id": 7})"));
  collection.items.push_back(requestItem("Numeric id again", "{}", R"({"id": 7})"));

  Json out = exportCollection(collection);
  const Json& items = out["item"];
  // The first use keeps its id, and later repeats get new, distinct UUIDs wherever they are in the
  // tree.
  EXPECT_EQ(items[0]["id"], "same");
  EXPECT_EQ(items[1]["id"], "folder-id");
  EXPECT_EQ(items[1]["item"].size(), 2u);
  EXPECT_TRUE(isUuid(items[1]["item"][0]["id"]));
  EXPECT_EQ(items[1]["item"][1]["id"], "o");
  EXPECT_TRUE(isUuid(items[2]["id"]));
  EXPECT_NE(items[2]["id"], items[1]["item"][0]["id"]);
  // Only text ids are tracked; other ids are copied as stored.
  EXPECT_EQ(items[3]["id"], 7);
  EXPECT_EQ(items[4]["id"], 7);
}

TEST(CollectionExport, BrokenOrNonObjectStoredTextIsIgnored) {
  // Invalid JSON, an array, a string and empty text are each treated as having no stored text at
  // all.
  for (const char* raw : {"{not json", "[1, 2]", "\"text\"", ""}) {
    SCOPED_TRACE(raw);
    ExportCollection collection;
    collection.name = "C";
    collection.postmanRaw = raw;
    collection.items.push_back(requestItem("R", "{}", raw));
    Json out = exportCollection(collection);
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"info", "item"}));
    EXPECT_EQ(keysOf(out["item"][0]), (std::vector<std::string>{"name", "request", "response"}));
  }
}

TEST(CollectionExport, FolderOverItsStoredObject) {
  ExportCollection collection;
  collection.name = "C";
  collection.items.push_back(
      folderItem("Renamed", R"({"description": "Folder text", "auth": {"type": "inherit"}})", {},
                 R"({"name": "Old", "description": {"content": "old", "type": "text/markdown"},
          "auth": {"type": "noauth"}, "event": [], "item": [{"name": "gone"}]})"));
  Json folder = exportCollection(collection)["item"][0];
  // The name and description content come from the document while the stored description type is
  // kept. An inheriting auth removes the stored auth key, event stays, and item is rebuilt as
  // empty.
  EXPECT_EQ(folder, Json::parse(R"({"name": "Renamed",
    "description": {"content": "Folder text", "type": "text/markdown"}, "event": [], "item": []})"));
}

TEST(EnvironmentExport, ExactlyFiveKeysInOrder) {
  ExportEnvironment environment;
  environment.name = "Staging";
  environment.variables = variablesFromJson(Json::parse(R"([
    {"key": "host", "value": "st.test"},
    {"key": "pass", "value": "p", "secret": true, "enabled": false, "description": "not exported"}])"));
  environment.postmanRaw =
      R"({"name": "Old", "values": [], "color": "red", "id": {"odd": true}, "_postman_exported_at": "x"})";
  Json out = exportEnvironment(environment);
  // Comparing dumps also pins key order. The id is copied from stored text even when it is an
  // object, while stored color, exported_at and variable descriptions are dropped.
  EXPECT_EQ(out.dump(), Json::parse(R"({
    "id": {"odd": true},
    "name": "Staging",
    "values": [
      {"key": "host", "value": "st.test", "type": "default", "enabled": true},
      {"key": "pass", "value": "p", "type": "secret", "enabled": false}],
    "_postman_variable_scope": "environment",
    "_postman_exported_using": "Quenderby/0.1.3"
  })")
                            .dump());
}

TEST(EnvironmentExport, GlobalsScopeAndNewIdWithoutStoredText) {
  ExportEnvironment globals;
  globals.name = "Globals";
  globals.isGlobal = true;
  Json first = exportEnvironment(globals);
  EXPECT_EQ(keysOf(first),
            (std::vector<std::string>{"id", "name", "values", "_postman_variable_scope",
                                      "_postman_exported_using"}));
  // Globals export with scope "globals", and without stored text each export draws a new id.
  EXPECT_EQ(first["_postman_variable_scope"], "globals");
  EXPECT_EQ(first["values"], Json::array());
  EXPECT_TRUE(isUuid(first["id"]));
  EXPECT_NE(first["id"], exportEnvironment(globals)["id"]);
}

}  // namespace
}  // namespace qd
