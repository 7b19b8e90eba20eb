/*
 * Checks the request, folder and collection document readers and the canonical writer. A missing
 * key reads as its default, and stored text that cannot be read yields the default document.
 * Output always lists every modelled key in a fixed order, and unknown keys are dropped.
 * Wrong-typed input must raise an AppError of kind Json that names the offending path in
 * backticks.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "db/documents/collection_data.h"
#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"
#include "lib/app_error.h"

namespace qd {
namespace {

// Lists keys in the object's iteration order; the expected orders below are not alphabetical, so
// these checks rely on Json keeping written order.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Every key is written even when empty. The tri-state settings are written as null when unset, and
// body.file as null when no file is set.
TEST(RequestDocument, EmptyObjectReadsAsDefaultAndWritesAllKeysInOrder) {
  auto request = RequestData::fromJson(Json::object());
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, "");
  EXPECT_EQ(request.body.mode, "none");
  EXPECT_EQ(request.body.language, "json");
  EXPECT_EQ(request.auth.type, "inherit");
  EXPECT_EQ(request.auth.apikeyIn, "header");
  EXPECT_FALSE(request.settings.followRedirects || request.settings.strictSsl ||
               request.settings.disableBodyPruning || request.settings.disableCookies);
  EXPECT_EQ(request.examples, 0u);

  // Pins the whole default text, so any change to key order, defaults or null handling shows up
  // here.
  EXPECT_EQ(
      request.toText(),
      R"({"method":"GET","url":"","params":[],"pathVariables":[],"headers":[],)"
      R"("body":{"mode":"none","raw":"","language":"json","urlencoded":[],"formdata":[],"file":null,)"
      R"("graphqlQuery":"","graphqlVariables":""},)"
      R"("auth":{"type":"inherit","bearerToken":"","basicUsername":"","basicPassword":"",)"
      R"("apikeyKey":"","apikeyValue":"","apikeyIn":"header"},"description":"",)"
      R"("scripts":{"prerequest":"","test":""},)"
      R"("settings":{"followRedirects":null,"strictSsl":null,"disableBodyPruning":null,"disableCookies":null},)"
      R"("examples":0})");
}

// fromStored turns failures into defaults: non-JSON, empty text, an array, a number and a
// wrong-typed field all give RequestData{}.
TEST(RequestDocument, StoredTextThatDoesNotReadGivesTheDefault) {
  for (const char* text : {"not json", "", "[1,2]", "42", R"({"method": 5})"}) {
    EXPECT_EQ(RequestData::fromStored(text), RequestData{}) << text;
  }
  EXPECT_EQ(FolderData::fromStored("{oops"), FolderData{});
  auto collection = CollectionData::fromStored("{oops");
  // A collection's default auth is "none", unlike the "inherit" default of requests and folders.
  EXPECT_EQ(collection.auth.type, "none");
  EXPECT_TRUE(collection.variables.empty());
}

// Each case: a document as read, and what the canonical writer gives back for it.
struct RoundTrip {
  const char* name;
  const char* input;
  const char* expected;  // the canonical text of the part named by pointer
  // A JSON Pointer into the written document; its compact dump must equal expected.
  const char* pointer;
};

class RequestRoundTrip : public testing::TestWithParam<RoundTrip> {};

// The input is read, written as text, parsed again, and the part at the pointer is compared, so
// both writer canonicalisation and reader defaults are covered.
TEST_P(RequestRoundTrip, WritesCanonically) {
  const auto& c = GetParam();
  auto request = RequestData::fromJson(parseJson(c.input));
  Json written = parseJson(request.toText());
  EXPECT_EQ(dumpJson(written.at(Json::json_pointer(c.pointer))), c.expected);
  // Reading the written text again gives the same record.
  EXPECT_EQ(RequestData::fromStored(request.toText()), request);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestRoundTrip,
    testing::Values(
        RoundTrip{"key_only_row", R"({"headers":[{"key":"A"}]})",
                  R"({"key":"A","value":"","enabled":true})", "/headers/0"},
        RoundTrip{"row_with_description", R"({"params":[{"description":"d","key":"k"}]})",
                  R"({"key":"k","value":"","enabled":true,"description":"d"})", "/params/0"},
        RoundTrip{"form_row_without_kind", R"({"body":{"formdata":[{"key":"f","value":"v"}]}})",
                  R"({"key":"f","value":"v","kind":"text","files":[],"enabled":true})",
                  "/body/formdata/0"},
        RoundTrip{
            "form_file_row",
            R"({"body":{"formdata":[{"kind":"file","files":["/a","/b"],"contentType":"image/png","enabled":false}]}})",
            R"({"key":"","value":"","kind":"file","files":["/a","/b"],"enabled":false,"contentType":"image/png"})",
            "/body/formdata/0"},
        RoundTrip{
            "settings_partial", R"({"settings":{"followRedirects":false}})",
            R"({"followRedirects":false,"strictSsl":null,"disableBodyPruning":null,"disableCookies":null})",
            "/settings"},
        RoundTrip{
            "settings_null_entries", R"({"settings":{"strictSsl":null,"disableCookies":true}})",
            R"({"followRedirects":null,"strictSsl":null,"disableBodyPruning":null,"disableCookies":true})",
            "/settings"},
        RoundTrip{
            "unsupported_auth_kept",
            R"({"auth":{"type":"unsupported","postmanType":"oauth2","postmanRaw":{"type":"oauth2","oauth2":[{"key":"a"}]}}})",
            R"({"type":"unsupported","bearerToken":"","basicUsername":"","basicPassword":"","apikeyKey":"","apikeyValue":"","apikeyIn":"header","postmanType":"oauth2","postmanRaw":{"type":"oauth2","oauth2":[{"key":"a"}]}})",
            "/auth"},
        RoundTrip{
            "bearer_auth_without_postman_keys",
            R"({"auth":{"bearerToken":"t","type":"bearer","postmanType":null}})",
            R"({"type":"bearer","bearerToken":"t","basicUsername":"","basicPassword":"","apikeyKey":"","apikeyValue":"","apikeyIn":"header"})",
            "/auth"},
        RoundTrip{"auth_without_type_inherits", R"({"auth":{"bearerToken":"t"}})", R"("inherit")",
                  "/auth/type"},
        RoundTrip{"unknown_body_mode_kept", R"({"body":{"mode":"binary-ish"}})", R"("binary-ish")",
                  "/body/mode"},
        RoundTrip{"file_body", R"({"body":{"mode":"file","file":"/tmp/x"}})", R"("/tmp/x")",
                  "/body/file"},
        RoundTrip{"examples_kept", R"({"examples":4294967295})", "4294967295", "/examples"},
        RoundTrip{"custom_method_kept", R"({"method":"PROPFIND","url":"u"})", R"("PROPFIND")",
                  "/method"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestDocument, UnknownKeysAreIgnoredAndDropped) {
  auto request = RequestData::fromJson(
      parseJson(R"({"url":"x","extra":{"a":1},"headers":[{"key":"h","other":true}]})"));
  auto written = request.toJson();
  // Unknown keys are dropped at both the top level and inside rows.
  EXPECT_FALSE(written.contains("extra"));
  EXPECT_EQ(keysOf(written.at("headers").at(0)),
            (std::vector<std::string>{"key", "value", "enabled"}));
  EXPECT_EQ(keysOf(written),
            (std::vector<std::string>{"method", "url", "params", "pathVariables", "headers", "body",
                                      "auth", "description", "scripts", "settings", "examples"}));
}

struct WrongType {
  const char* input;
  const char* path;  // the key the message must name
};

class RequestWrongType : public testing::TestWithParam<WrongType> {};

TEST_P(RequestWrongType, FailsWithAReaderMessageNamingTheKey) {
  const auto& c = GetParam();
  try {
    // The root name "data" prefixes every path in the message; without it, paths start at the key
    // itself, as in the collection test below.
    RequestData::fromJson(parseJson(c.input), "data");
    FAIL() << "accepted " << c.input;
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Json);
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(e.text().rfind("Invalid JSON: invalid type: ", 0), 0u) << e.text();
    EXPECT_NE(e.text().find(std::string("`") + c.path + "`"), std::string::npos) << e.text();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestWrongType,
    testing::Values(
        WrongType{R"({"method":1})", "data.method"},
        WrongType{R"({"headers":[{"key":"a","enabled":"yes"}]})", "data.headers[0].enabled"},
        WrongType{R"({"params":{}})", "data.params"},
        WrongType{R"({"params":["a"]})", "data.params[0]"},
        WrongType{R"({"body":"raw"})", "data.body"},
        WrongType{R"({"body":{"formdata":[{"files":"a"}]}})", "data.body.formdata[0].files"},
        WrongType{R"({"body":{"formdata":[{"files":[1]}]}})", "data.body.formdata[0].files[0]"},
        WrongType{R"({"body":{"file":3}})", "data.body.file"},
        WrongType{R"({"auth":{"type":"basic","basicPassword":false}})", "data.auth.basicPassword"},
        WrongType{R"({"settings":{"strictSsl":"false"}})", "data.settings.strictSsl"},
        WrongType{R"({"settings":null})", "data.settings"},
        WrongType{R"({"description":null})", "data.description"},
        WrongType{R"({"examples":-1})", "data.examples"},
        WrongType{R"({"examples":1.5})", "data.examples"},
        WrongType{R"({"examples":4294967296})", "data.examples"},
        WrongType{R"({"examples":"2"})", "data.examples"}, WrongType{R"([])", "data"}),
    [](const auto& info) {
      // The index prefix keeps repeated paths distinct; index 14 with "data.examples" becomes
      // "14_data_examples".
      std::string name = std::to_string(info.index) + "_" + info.param.path;
      for (char& ch : name) {
        // The cast avoids passing a negative char to isalnum, which is undefined behaviour.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A folder lacking auth inherits, and its keys are written as description, auth, scripts whatever
// the input order.
TEST(FolderDocument, MissingAuthInheritsAndOrderIsCanonical) {
  auto folder = FolderData::fromJson(parseJson(R"({"scripts":{"test":"t"},"description":"d"})"));
  EXPECT_EQ(folder.auth.type, "inherit");
  EXPECT_EQ(keysOf(folder.toJson()), (std::vector<std::string>{"description", "auth", "scripts"}));
  EXPECT_EQ(dumpJson(folder.toJson().at("scripts")), R"({"prerequest":"","test":"t"})");
}

TEST(CollectionDocument, AuthDefaultsToNoneButAnAuthWithoutTypeInherits) {
  EXPECT_EQ(CollectionData::fromJson(Json::object()).auth.type, "none");
  // An auth object with no type reads as "inherit", even though a missing auth gives "none".
  EXPECT_EQ(CollectionData::fromJson(parseJson(R"({"auth":{}})")).auth.type, "inherit");
  auto collection = CollectionData::fromJson(
      parseJson(R"({"variables":[{"key":"a","value":"1"}],"auth":{"type":"bearer"}})"));
  auto written = collection.toJson();
  EXPECT_EQ(keysOf(written),
            (std::vector<std::string>{"description", "auth", "variables", "scripts"}));
  EXPECT_EQ(dumpJson(written.at("variables")),
            R"([{"key":"a","value":"1","enabled":true,"secret":false}])");
}

TEST(CollectionDocument, WrongVariableTypeNamesTheRow) {
  try {
    CollectionData::fromJson(parseJson(R"({"variables":[{"key":"a"},{"secret":"no"}]})"));
    FAIL();
  } catch (const AppError& e) {
    // With no root name given, the path starts at "variables", and index 1 names the second, wrong
    // row.
    EXPECT_NE(e.text().find("`variables[1].secret`"), std::string::npos) << e.text();
  }
}

}  // namespace
}  // namespace qd
