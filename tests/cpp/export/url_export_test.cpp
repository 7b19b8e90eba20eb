/*
 * Tests exportUrl, which splits URL text into a Postman url object with raw, protocol, host, port,
 * path, query, variable and hash. It merges a stored url object when one is given. Query and
 * variable rows come from the parameter lists, not from the text. Stored rows are reused by
 * position and key, and unknown stored keys follow the modelled ones.
 */
#include <gtest/gtest.h>

#include "export/url_export.h"

namespace qd {
namespace {

// Defaults mean no query rows, no path variables and no stored url.
Json url(const std::string& text, const std::vector<KeyValue>& params = {},
         const std::vector<KeyValue>& pathVariables = {}, const Json* stored = nullptr) {
  return exportUrl(text, params, pathVariables, stored);
}

TEST(UrlExport, VariableHostWithPathQueryVariableAndHash) {
  KeyValue active{"active", "true", true, ""};
  KeyValue id{"id", "42", true, "the user"};
  // Enabled rows carry no disabled key, and a non-empty description is written on the variable.
  Json out = url("{{baseUrl}}/users/:id?active=true#top", {active}, {id});
  EXPECT_EQ(out, Json::parse(R"({
    "raw": "{{baseUrl}}/users/:id?active=true#top",
    "host": ["{{baseUrl}}"],
    "path": ["users", ":id"],
    "query": [{"key": "active", "value": "true"}],
    "variable": [{"key": "id", "value": "42", "description": "the user"}],
    "hash": "top"
  })"));
  // Ordered JSON compares key order too, so this pins the order Postman writes.
  EXPECT_EQ(out.begin().key(), "raw");
}

// A null host or path stands for an absent key; value() with a Json() default returns null for a
// missing key.
struct SplitCase {
  const char* url;
  const char* protocol;  // nullptr: none
  Json host;             // null: no "host"
  const char* port;      // nullptr: none
  Json path;             // null: no "path"
};

// A colon inside {{...}} does not start a port. After a variable host, {{port}} is a port, but a
// leading ":{{port}}" stays in the host. A bare ":8080" gives a port and no host. Bracketed IPv6
// hosts stay whole. Double and trailing slashes give empty path segments.
TEST(UrlExport, HostPortAndPathFollowTheVariableColonRules) {
  const SplitCase cases[] = {
      {"{{scheme}}://[{{ip}}]:8080/x", "{{scheme}}", Json::array({"[{{ip}}]"}), "8080",
       Json::array({"x"})},
      {"{{host}}:{{port}}/x", nullptr, Json::array({"{{host}}"}), "{{port}}", Json::array({"x"})},
      {"{{base:url}}/x", nullptr, Json::array({"{{base:url}}"}), nullptr, Json::array({"x"})},
      {"https://api.example.com:8443/v1//items/?q=1", "https",
       Json::array({"api", "example", "com"}), "8443", Json::array({"v1", "", "items", ""})},
      {"http://[::1]/x", "http", Json::array({"[::1]"}), nullptr, Json::array({"x"})},
      {"http://[::1]:9000", "http", Json::array({"[::1]"}), "9000", nullptr},
      {"example.com", nullptr, Json::array({"example", "com"}), nullptr, nullptr},
      {":8080/x", nullptr, nullptr, "8080", Json::array({"x"})},
      {":{{port}}/x", nullptr, Json::array({":{{port}}"}), nullptr, Json::array({"x"})},
      // "://" after a "/" is part of the path, not a protocol.
      {"host/a://b", nullptr, Json::array({"host"}), nullptr, Json::array({"a:", "", "b"})},
      {"", nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Json out = url(c.url);
    EXPECT_EQ(out["raw"], c.url);
    if (c.protocol) {
      EXPECT_EQ(out.value("protocol", Json()), c.protocol);
    } else {
      EXPECT_FALSE(out.contains("protocol"));
    }
    EXPECT_EQ(out.value("host", Json()), c.host);
    if (c.port) {
      EXPECT_EQ(out.value("port", Json()), c.port);
    } else {
      EXPECT_FALSE(out.contains("port"));
    }
    EXPECT_EQ(out.value("path", Json()), c.path);
    // Case four has "?q=1" yet expects no query, because query rows come only from params, which
    // are empty here.
    EXPECT_FALSE(out.contains("query"));
    EXPECT_FALSE(out.contains("hash"));
  }
}

// The stored a row keeps its null value and object-shaped description, with the content replaced,
// and gains disabled. The stored b row is at position 1, but c now sits there, so "extra" is
// dropped. The id variable keeps "type": "any". The stored protocol and port go because the new
// text has neither, while auth and future are appended after the modelled keys.
TEST(UrlExport, StoredRowsAreReusedByPositionAndKeyAndExtraKeysComeLast) {
  Json stored = Json::parse(R"({
    "raw": "old",
    "auth": {"x": 1},
    "protocol": "ftp",
    "query": [
      {"key": "a", "value": null, "description": {"content": "old", "type": "text/markdown"}},
      {"key": "b", "value": "2", "extra": true}
    ],
    "variable": [{"key": "id", "value": "1", "type": "any"}],
    "port": "1",
    "future": "kept"
  })");
  std::vector<KeyValue> params = {{"a", "", false, "new"}, {"c", "3", true, ""}};
  std::vector<KeyValue> variables = {{"id", "7", true, ""}};
  Json out = url("{{u}}/:id?a&c=3", params, variables, &stored);
  EXPECT_EQ(out, Json::parse(R"({
    "raw": "{{u}}/:id?a&c=3",
    "host": ["{{u}}"],
    "path": [":id"],
    "query": [
      {"key": "a", "value": null, "description": {"content": "new", "type": "text/markdown"},
       "disabled": true},
      {"key": "c", "value": "3"}
    ],
    "variable": [{"key": "id", "value": "7", "type": "any"}],
    "auth": {"x": 1},
    "future": "kept"
  })"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"raw", "host", "path", "query", "variable", "auth",
                                            "future"}));
}

// A url stored as a string offers no rows to reuse. The slash before "?" yields a path of one
// empty segment.
TEST(UrlExport, UrlStoredAsTextGivesNoBaseRows) {
  Json stored = "https://example.com/?a=1";
  Json out = url("https://example.com/?a=1", {{"a", "1", true, ""}}, {}, &stored);
  EXPECT_EQ(out["query"], Json::parse(R"([{"key": "a", "value": "1"}])"));
  EXPECT_EQ(out["path"], Json::array({""}));
}

}  // namespace
}  // namespace qd
