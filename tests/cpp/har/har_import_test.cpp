/*
 * Drives HAR import end to end through TestApp's import_paths and import_text commands and checks
 * the report, the stored items and the warning lines. Cases cover a browser capture, a proxy
 * capture, a capture inside a zip, pasted text in English and Russian runs, and captures whose
 * entries are missing or not a list. Fixture files come from fixtureFile and fixtureText, and
 * TempDir holds the zip built by makeZip.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "openapi/openapi_test_support.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace qd::test {
namespace {

using ::testing::ElementsAre;

TEST(HarImport, BrowserCaptureKeepsRequestsInOrderWithoutWhatTheClientMakesItself) {
  TestApp app;
  // The report lists one collection per imported source, with its counts. Item names are built
  // from the method and the path.
  Json report = app.ok("import_paths", Json{{"paths", {fixtureFile("har/browser.har")}}});
  ASSERT_EQ(report["collections"].size(), 1u) << dumpJson(report);
  const Json& entry = report["collections"][0];
  EXPECT_EQ(entry["name"], "browser");
  EXPECT_EQ(entry["schema"], "HAR");
  EXPECT_EQ(entry["requests"], 4);
  // No folders are expected; the requests come out flat, in the order the list below gives.
  EXPECT_EQ(entry["folders"], 0);
  auto items = itemsOf(app, entry["id"]);
  EXPECT_THAT(itemNames(items), ElementsAre("request GET /api/users", "request POST /api/users",
                                            "request POST /login", "request PUT /api/avatar"));

  const Json& list = items[0].data;
  EXPECT_EQ(list["method"], "GET");
  EXPECT_EQ(list["url"], "https://app.test/api/users?page=2&sort=name");
  // Query parameters are copied into params in their original order, while the stored URL keeps
  // the query.
  EXPECT_EQ(list["params"], Json::array({kv("page", "2"), kv("sort", "name")}));
  // Pseudo-headers go; the two cookie headers of HTTP/2 become one.
  EXPECT_EQ(list["headers"],
            Json::array({kv("accept", "application/json"), kv("user-agent", "Mozilla/5.0"),
                         kv("Cookie", "sid=abc; lang=en")}));
  EXPECT_EQ(list["body"]["mode"], "none");

  const Json& create = items[1].data;
  EXPECT_EQ(create["headers"], Json::array({kv("content-type", "application/json")}));
  // The body stays raw with json as its language, and its content-type header is kept.
  EXPECT_EQ(create["body"]["mode"], "raw");
  EXPECT_EQ(create["body"]["raw"], R"({"name":"Ann"})");
  EXPECT_EQ(create["body"]["language"], "json");

  const Json& login = items[2].data;
  EXPECT_EQ(login["body"]["mode"], "urlencoded");
  // Form-encoded bodies become key-value rows with values left as captured, so s%20cret stays
  // percent-encoded.
  EXPECT_EQ(login["body"]["urlencoded"], Json::array({kv("user", "ann"), kv("pass", "s%20cret")}));

  // The captured boundary would not match the parts sent again, so its header goes.
  const Json& avatar = items[3].data;
  EXPECT_EQ(avatar["headers"], Json::array());
  EXPECT_EQ(avatar["body"]["mode"], "formdata");
  const Json& rows = avatar["body"]["formdata"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["key"], "title");
  EXPECT_EQ(rows[0]["value"], "me");
  EXPECT_EQ(rows[0]["kind"], "text");
  EXPECT_EQ(rows[1]["key"], "image");
  EXPECT_EQ(rows[1]["kind"], "file");
  // The file field keeps its key but holds no files; the warning below asks for the file to be
  // chosen again.
  EXPECT_EQ(rows[1]["files"], Json::array());

  // Warnings begin with the collection name; warnings about one request also give its method and
  // path after ›.
  EXPECT_THAT(warningLines(report),
              ElementsAre("browser › PUT /api/avatar: Form field image carried a file in the "
                          "capture; choose the file again before sending",
                          "browser: Responses in the capture are not imported, only the requests"));
}

TEST(HarImport, ProxyCaptureBuildsTheCookieHeaderAndKeepsTheBodyType) {
  TestApp app;
  Json report = app.ok("import_paths", Json{{"paths", {fixtureFile("har/proxy.har")}}});
  ASSERT_EQ(report["collections"].size(), 1u) << dumpJson(report);
  auto items = itemsOf(app, report["collections"][0]["id"]);
  EXPECT_THAT(itemNames(items), ElementsAre("request POST /soap", "request GET /"));

  const Json& soap = items[0].data;
  EXPECT_EQ(soap["method"], "POST");
  EXPECT_EQ(soap["url"], "http://legacy.test:8080/soap");
  // Header order and capitalization are kept, and the Cookie header appears between SOAPAction and
  // Content-Type.
  EXPECT_EQ(soap["headers"],
            Json::array({kv("SOAPAction", "\"urn:ping\""), kv("Cookie", "JSESSIONID=42; route=b"),
                         kv("Content-Type", "text/xml; charset=utf-8")}));
  EXPECT_EQ(soap["body"]["raw"], "<Envelope><Ping/></Envelope>");
  // A text/xml body gets xml as its language.
  EXPECT_EQ(soap["body"]["language"], "xml");

  const Json& root = items[1].data;
  // The request named GET / is stored with nothing after the port.
  EXPECT_EQ(root["url"], "http://legacy.test:8080");
  EXPECT_EQ(root["headers"], Json::array({kv("Accept", "*/*")}));

  // An entry without a request is skipped with a warning, and the rest of the import goes on.
  EXPECT_THAT(warningLines(report),
              ElementsAre("proxy: Skipped an entry without a request",
                          "proxy: Responses in the capture are not imported, only the requests"));
}

TEST(HarImport, NamedAfterTheFileOrAsPastedInTheRunsLanguage) {
  TestApp app;
  TempDir dir;
  std::string capture = fixtureText("har/proxy.har");
  // The zip holds the capture in a subfolder, under a name containing a space.
  writeFile(dir.file("bundle.zip"), makeZip({{"logs/night run.har", capture}}));
  Json zipped = app.ok("import_paths", Json{{"paths", {dir.file("bundle.zip")}}});
  ASSERT_EQ(zipped["collections"].size(), 1u);
  // The collection takes the file's base name without folder or extension, and source joins the
  // zip name and the inner path with ›.
  EXPECT_EQ(zipped["collections"][0]["name"], "night run");
  EXPECT_EQ(zipped["collections"][0]["source"], "bundle.zip › logs/night run.har");

  Json pasted = app.ok("import_text", Json{{"text", capture}});
  // Pasted text has no file name, so a default name in the run's language is used.
  EXPECT_EQ(pasted["collections"][0]["name"], "HAR import");

  // After set_language, the default name and the warnings switch to Russian within the same
  // TestApp.
  app.ok("set_language", Json{{"lang", "ru"}});
  Json russian = app.ok("import_text", Json{{"text", capture}});
  EXPECT_EQ(russian["collections"][0]["name"], "Импорт HAR");
  EXPECT_THAT(warningLines(russian),
              ElementsAre("Импорт HAR: Пропущена запись без запроса",
                          "Импорт HAR: Ответы из записи не импортируются, только запросы"));
}

TEST(HarImport, EntriesThatAreNotAListStoreNothing) {
  TestApp app;
  // An object or null under log.entries is refused as broken HAR and reported in skipped with
  // Pasted text as its source; no collection is created.
  for (const char* text : {R"({"log": {"entries": {}}})", R"({"log": {"entries": null}})"}) {
    SCOPED_TRACE(text);
    Json report = app.ok("import_text", Json{{"text", text}});
    EXPECT_EQ(report["collections"], Json::array());
    EXPECT_EQ(report["skipped"],
              Json::array({Json{{"source", "Pasted text"},
                                {"reason", "Broken HAR file: log.entries is not a list"}}}));
  }
  // Without entries it is no capture at all.
  Json other = app.ok("import_text", Json{{"text", R"({"log": {"pages": []}})"}});
  // Without log.entries the text is not recognized as HAR and gets the general reason for
  // unrecognized text.
  EXPECT_EQ(other["skipped"][0]["reason"], "Not a Postman collection or environment");
  // The database holds no collection after any of these imports.
  EXPECT_EQ(countRows(app, "SELECT count(*) FROM collections"), 0);
}

}  // namespace
}  // namespace qd::test
