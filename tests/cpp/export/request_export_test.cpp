/*
 * Unit tests for the export functions that turn workspace data back into Postman collection JSON:
 * auth blocks, whole request items, bodies, form rows and plain key/value rows. Most tests pair a
 * stored Postman fragment with new workspace data. They check that modelled fields follow the
 * workspace, while unmodelled keys, their positions and stored value shapes carry over. Where key
 * order matters, keysOf pins it alongside the value comparison.
 */
#include <gtest/gtest.h>

#include "export/auth_export.h"
#include "export/request_export.h"
#include "export/row_export.h"

namespace qd {
namespace {

RequestData request(const char* json) {
  return RequestData::fromJson(Json::parse(json));
}

// Returns keys in the object's iteration order, so comparing two results checks ordering as well
// as membership.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(AuthExport, ByTypeAndLevel) {
  Auth basic = Auth::ofType("basic");
  basic.basicUsername = "ann";
  basic.basicPassword = "pw";
  Auth bearer = Auth::ofType("bearer");
  bearer.bearerToken = "tok";
  Auth apikey = Auth::ofType("apikey");
  apikey.apikeyKey = "X-Key";
  apikey.apikeyValue = "v";
  apikey.apikeyIn = "query";

  struct Case {
    Auth auth;
    AuthLevel level;
    Json expected;  // null: no auth key
  };
  // "none" yields no auth at collection level but an explicit noauth block on folders and
  // requests. "inherit", "digest" and "unsupported" without stored raw data all yield nothing.
  // Each typed block lists its fields in a fixed order that is not alphabetical, as with apikey's
  // value, key, in.
  const Case cases[] = {
      {Auth::ofType("none"), AuthLevel::Collection, nullptr},
      {Auth::ofType("none"), AuthLevel::Folder, Json::parse(R"({"type": "noauth"})")},
      {Auth::ofType("none"), AuthLevel::Request, Json::parse(R"({"type": "noauth"})")},
      {Auth::ofType("inherit"), AuthLevel::Request, nullptr},
      {Auth::ofType("inherit"), AuthLevel::Folder, nullptr},
      {Auth::ofType("digest"), AuthLevel::Request, nullptr},
      {Auth::ofType("unsupported"), AuthLevel::Request, nullptr},
      {basic, AuthLevel::Collection, Json::parse(R"({"type": "basic", "basic": [
         {"key": "password", "value": "pw", "type": "string"},
         {"key": "username", "value": "ann", "type": "string"}]})")},
      {bearer, AuthLevel::Folder, Json::parse(R"({"type": "bearer", "bearer": [
         {"key": "token", "value": "tok", "type": "string"}]})")},
      {apikey, AuthLevel::Request, Json::parse(R"({"type": "apikey", "apikey": [
         {"key": "value", "value": "v", "type": "string"},
         {"key": "key", "value": "X-Key", "type": "string"},
         {"key": "in", "value": "query", "type": "string"}]})")},
  };
  for (const auto& c : cases) {
    // The level is printed as its integer value, since the enum has no name conversion here.
    SCOPED_TRACE(c.auth.type + " at level " + std::to_string(static_cast<int>(c.level)));
    auto out = exportAuth(c.auth, c.level);
    if (c.expected.is_null()) {
      EXPECT_FALSE(out.has_value());
    } else {
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, c.expected);
      // The key check makes "type" come before the type-named list.
      EXPECT_EQ(keysOf(*out), keysOf(c.expected));
    }
  }
}

// Raw data already in list shape is emitted verbatim; comparing dumps checks the text, key order
// included.
TEST(AuthExport, UnsupportedAuthIsWrittenBackAsStored) {
  Auth oauth = Auth::ofType("unsupported");
  oauth.postmanType = "oauth2";
  oauth.postmanRaw = Json::parse(
      R"({"type": "oauth2", "oauth2": [{"key": "grant_type", "value": "client_credentials",
          "type": "string"}, {"key": "addTokenTo", "value": "header", "type": "string"}]})");
  auto out = exportAuth(oauth, AuthLevel::Collection);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->dump(), oauth.postmanRaw->dump());
}

// Workspaces imported from v2.0 files before the import reshaped auth hold object blocks.
TEST(AuthExport, UnsupportedAuthStoredInTheObjectShapeIsWrittenAsAList) {
  // An object-shaped block becomes a list of key/value/type entries. The type comes from the JSON
  // kind of each value: "ana" gives string, 1 gives number, false gives boolean. The same output
  // is expected at every level.
  Auth digest = Auth::ofType("unsupported");
  digest.postmanType = "digest";
  digest.postmanRaw = Json::parse(
      R"({"type": "digest", "digest": {"username": "ana", "nonceCount": 1, "retry": false}})");
  for (AuthLevel level : {AuthLevel::Collection, AuthLevel::Folder, AuthLevel::Request}) {
    auto out = exportAuth(digest, level);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(dumpJson(*out),
              R"({"type":"digest","digest":[{"key":"username","value":"ana","type":"string"},)"
              R"({"key":"nonceCount","value":1,"type":"number"},)"
              R"({"key":"retry","value":false,"type":"boolean"}]})");
  }
}

// Only the first saved example holds an object-shaped auth, and it is rewritten. An auth already
// in list form, an originalRequest that is a string, and a response that is not an object all pass
// through unchanged.
TEST(RequestExport, SavedExampleAuthIsWrittenInTheListShape) {
  Json stored = Json::parse(R"({"name": "r", "response": [
      {"name": "ok", "originalRequest": {"method": "GET", "url": "http://a.test",
        "auth": {"type": "oauth1", "oauth1": {"consumerKey": "ck", "timestamp": 17}}}, "code": 200},
      {"name": "listed", "originalRequest": {"auth": {"type": "hawk",
        "hawk": [{"key": "authId", "value": "h"}]}}},
      {"name": "no auth", "originalRequest": "http://a.test"},
      "not an object"]})");
  // Arguments are the stored item, the item name and the workspace request, in that order.
  Json item = exportRequestItem(stored, "r", request(R"({"url": "http://a.test"})"));
  const Json& responses = item["response"];
  ASSERT_EQ(responses.size(), 4u);
  EXPECT_EQ(dumpJson(responses[0]["originalRequest"]["auth"]),
            R"({"type":"oauth1","oauth1":[{"key":"consumerKey","value":"ck","type":"string"},)"
            R"({"key":"timestamp","value":17,"type":"number"}]})");
  EXPECT_EQ(keysOf(responses[0]), (std::vector<std::string>{"name", "originalRequest", "code"}));
  EXPECT_EQ(responses[1], stored["response"][1]);
  EXPECT_EQ(responses[2], stored["response"][2]);
  EXPECT_EQ(responses[3], stored["response"][3]);
}

// With an empty stored item, the result has just name, request and response. The URL is split into
// protocol, dot-separated host parts and path, and no auth or body key appears.
TEST(RequestExport, AppMadeRequestHasTheMinimalShape) {
  Json item =
      exportRequestItem(Json::object(), "List users",
                        request(R"({"method": "GET", "url": "https://example.com/users"})"));
  EXPECT_EQ(item, Json::parse(R"({
    "name": "List users",
    "request": {
      "method": "GET",
      "header": [],
      "url": {"raw": "https://example.com/users", "protocol": "https",
              "host": ["example", "com"], "path": ["users"]}
    },
    "response": []
  })"));
  EXPECT_EQ(keysOf(item["request"]), (std::vector<std::string>{"method", "header", "url"}));
}

// Stored header extras survive only when the same key sits at the same position. Accept keeps
// "note": 1 at index 0 and drops its stored disabled flag because it is now enabled. X-Moved was
// stored at index 2 but is now at 3, so its "note": 2 is lost; only the default type "text" is
// written. X-Old, stored without a type, gains one after value. New disabled rows write disabled
// before type.
TEST(RequestExport, HeadersFollowTheDocumentOverTheirStoredCounterparts) {
  Json stored = Json::parse(R"({
    "id": "r1",
    "name": "old",
    "request": {
      "method": "POST",
      "header": [
        {"key": "Accept", "value": "*/*", "type": "text", "disabled": true, "note": 1},
        {"key": "X-Old", "value": "1", "disabled": true},
        {"key": "X-Moved", "value": "m", "type": "text", "note": 2}
      ]
    },
    "event": [{"listen": "test"}],
    "response": [{"name": "saved"}]
  })");
  RequestData data = request(R"({"method": "PUT", "headers": [
    {"key": "Accept", "value": "application/json", "enabled": true},
    {"key": "X-Old", "value": "1", "enabled": true},
    {"key": "X-New", "value": "n", "enabled": false},
    {"key": "X-Moved", "value": "m"}
  ]})");
  Json item = exportRequestItem(stored, "renamed", data);
  EXPECT_EQ(item["request"]["header"], Json::parse(R"([
    {"key": "Accept", "value": "application/json", "type": "text", "note": 1},
    {"key": "X-Old", "value": "1", "type": "text"},
    {"key": "X-New", "value": "n", "disabled": true, "type": "text"},
    {"key": "X-Moved", "value": "m", "type": "text"}
  ])"));
  EXPECT_EQ(item["name"], "renamed");
  EXPECT_EQ(item["request"]["method"], "PUT");
  // What the workspace does not model comes back untouched and in place.
  EXPECT_EQ(keysOf(item), (std::vector<std::string>{"id", "name", "request", "event", "response"}));
  EXPECT_EQ(item["response"], Json::parse(R"([{"name": "saved"}])"));
  EXPECT_EQ(item["event"], stored["event"]);
}

// A document with no auth drops the stored bearer block. A description string replaces the stored
// content but keeps the stored type.
TEST(RequestExport, AuthAndDescriptionOnTheRequest) {
  Json stored = Json::parse(
      R"({"request": {"auth": {"type": "bearer"}, "description": {"content": "old", "type": "text/markdown"}}})");
  Json inherit = exportRequestItem(stored, "r", request(R"({"description": "new"})"));
  EXPECT_FALSE(inherit["request"].contains("auth"));
  EXPECT_EQ(inherit["request"]["description"],
            Json::parse(R"({"content": "new", "type": "text/markdown"})"));

  // Setting auth to none writes noauth. A document without a description removes the stored one.
  Json none = exportRequestItem(stored, "r", request(R"({"auth": {"type": "none"}})"));
  EXPECT_EQ(none["request"]["auth"], Json::parse(R"({"type": "noauth"})"));
  EXPECT_FALSE(none["request"].contains("description"));
}

// The raw case keeps only the language in options.raw, dropping the stored "x", and orders keys
// mode, options, raw. In the urlencoded case the stored row at the same position with the same key
// "k" keeps "extra": 1. A file path becomes {"src": ...}, or src null when none is set. Mode none
// and unknown modes give no body, even when text is present.
TEST(RequestExport, BodyByMode) {
  Json storedBody = Json::parse(R"({
    "mode": "raw", "raw": "<a/>", "options": {"raw": {"language": "xml", "x": 1}},
    "disabled": false, "urlencoded": [{"key": "k", "value": "v", "extra": 1}],
    "formdata": [], "file": {}, "graphql": {}
  })");
  struct Case {
    const char* document;
    const char* expected;  // nullptr: no body
  };
  const Case cases[] = {
      {R"({"mode": "raw", "raw": "<b/>", "language": "xml"})",
       R"({"mode": "raw", "options": {"raw": {"language": "xml"}}, "raw": "<b/>"})"},
      {R"({"mode": "urlencoded", "raw": "<b/>", "urlencoded": [{"key": "k", "value": "w"},
          {"key": "z", "value": "", "enabled": false}]})",
       R"({"mode": "urlencoded", "urlencoded": [{"key": "k", "value": "w", "extra": 1,
          "type": "text"}, {"key": "z", "value": "", "disabled": true, "type": "text"}]})"},
      {R"({"mode": "file", "file": "/tmp/a.bin"})",
       R"({"mode": "file", "file": {"src": "/tmp/a.bin"}})"},
      {R"({"mode": "file"})", R"({"mode": "file", "file": {"src": null}})"},
      {R"({"mode": "graphql", "graphqlQuery": "{ a }", "graphqlVariables": "{}"})",
       R"({"mode": "graphql", "graphql": {"query": "{ a }", "variables": "{}"}})"},
      {R"({"mode": "formdata"})", R"({"mode": "formdata", "formdata": []})"},
      {R"({"mode": "none", "raw": "kept in the document"})", nullptr},
      {R"({"mode": "carrier-pigeon"})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    // Every case uses the same stored body, so only the pieces belonging to the chosen mode can
    // reach the output.
    auto out = exportBody(Body::fromJson(Json::parse(c.document)), &storedBody);
    if (c.expected == nullptr) {
      EXPECT_FALSE(out.has_value());
    } else {
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, Json::parse(c.expected));
    }
  }
}

TEST(RequestExport, BodyOfModeNoneRemovesTheStoredBody) {
  Json stored =
      Json::parse(R"({"request": {"method": "POST", "body": {"mode": "raw", "raw": "x"}}})");
  Json item =
      exportRequestItem(stored, "r", request(R"({"method": "POST", "body": {"mode": "none"}})"));
  EXPECT_FALSE(item["request"].contains("body"));

  // A raw body with no language given is written with language json. The key check places body
  // between header and url.
  Json raw =
      exportRequestItem(Json::object(), "r", request(R"({"body": {"mode": "raw", "raw": "{}"}})"));
  EXPECT_EQ(
      raw["request"]["body"],
      Json::parse(R"({"mode": "raw", "raw": "{}", "options": {"raw": {"language": "json"}}})"));
  EXPECT_EQ(keysOf(raw["request"]), (std::vector<std::string>{"method", "header", "body", "url"}));
}

// The stored row at the same index decides the src shape. An array stays an array (one), and a
// string stays a string for one file (two). No files gives null (three), and several files force
// an array (four). Row five keeps the stored type "" and null value while its value is empty, but
// drops src and contentType. Rows six to eight have no stored counterpart: one file becomes a
// string, and no files means no src key.
TEST(RequestExport, FormRowsKeepTheStoredSourceShape) {
  Json storedRows = Json::parse(R"([
    {"key": "one", "type": "file", "src": ["/old/a"]},
    {"key": "two", "type": "file", "src": "/old/b"},
    {"key": "three", "type": "file", "src": "/old/c"},
    {"key": "four", "type": "file", "src": ["/x"]},
    {"key": "five", "type": "", "value": null, "src": "/gone", "contentType": "text/old"}
  ])");
  struct Case {
    const char* row;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"key": "one", "kind": "file", "files": ["/new/a"]})",
       R"({"key": "one", "type": "file", "src": ["/new/a"]})"},
      {R"({"key": "two", "kind": "file", "files": ["/new/b"]})",
       R"({"key": "two", "type": "file", "src": "/new/b"})"},
      {R"({"key": "three", "kind": "file"})", R"({"key": "three", "type": "file", "src": null})"},
      {R"({"key": "four", "kind": "file", "files": ["/p", "/q"], "enabled": false,
          "contentType": "image/png"})",
       R"({"key": "four", "type": "file", "src": ["/p", "/q"], "disabled": true,
          "contentType": "image/png"})"},
      {R"({"key": "five", "value": ""})", R"({"key": "five", "type": "", "value": null})"},
      {R"({"key": "six", "kind": "file", "files": ["/only"]})",
       R"({"key": "six", "type": "file", "src": "/only"})"},
      {R"({"key": "seven", "kind": "file"})", R"({"key": "seven", "type": "file"})"},
      {R"({"key": "eight", "value": "v", "description": "d"})",
       R"({"key": "eight", "type": "text", "value": "v", "description": "d"})"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].row);
    // i is the position used to look up the stored row.
    Json out = exportFormRow(FormField::fromJson(Json::parse(cases[i].row)), &storedRows, i);
    Json expected = Json::parse(cases[i].expected);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(keysOf(out), keysOf(expected));
  }
}

// strictSsl maps to strictSSL. followRedirects, strictSSL and disableCookies are removed from the
// stored block when unset, while unmodelled keys such as insecureHTTPParser are kept. When nothing
// is left, the whole key is dropped.
TEST(RequestExport, SettingsPruneOnlyTheModelledKeys) {
  Json onlyModelled =
      Json::parse(R"({"protocolProfileBehavior": {"followRedirects": false, "strictSSL": true}})");
  Json withOthers = Json::parse(
      R"({"protocolProfileBehavior": {"disableCookies": true, "insecureHTTPParser": true}})");
  RequestData unset = request("{}");
  EXPECT_FALSE(exportRequestItem(onlyModelled, "r", unset).contains("protocolProfileBehavior"));
  EXPECT_EQ(exportRequestItem(withOthers, "r", unset)["protocolProfileBehavior"],
            Json::parse(R"({"insecureHTTPParser": true})"));

  RequestData set = request(R"({"settings": {"strictSsl": false, "disableBodyPruning": true}})");
  EXPECT_EQ(exportRequestItem(onlyModelled, "r", set)["protocolProfileBehavior"],
            Json::parse(R"({"strictSSL": false, "disableBodyPruning": true})"));
  EXPECT_EQ(exportRequestItem(Json::object(), "r", set)["protocolProfileBehavior"],
            Json::parse(R"({"strictSSL": false, "disableBodyPruning": true})"));
}

// Row fields are key, value, enabled, description. A stored null survives only when the key
// matches at that index and the value is empty.
TEST(RowExport, StoredNullValueStaysNullOnlyWhileTheRowIsEmpty) {
  Json stored = Json::parse(R"([{"key": "k", "value": null}])");
  EXPECT_TRUE(exportRow({"k", "", true, ""}, &stored, 0)["value"].is_null());
  EXPECT_EQ(exportRow({"k", "v", true, ""}, &stored, 0)["value"], "v");
  // A different key at that position means a different row: no stored value to keep.
  EXPECT_EQ(exportRow({"other", "", true, ""}, &stored, 0)["value"], "");
  // Index 1 has no stored row, so the empty string is written.
  EXPECT_EQ(exportRow({"k", "", true, ""}, &stored, 1)["value"], "");
}

}  // namespace
}  // namespace qd
