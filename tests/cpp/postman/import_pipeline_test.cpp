/*
 * Checks what happens around mapping: reading chosen paths, walking folders, unpacking ZIP
 * archives, parsing JSON, classifying documents and building the report. The helpers wrap the two
 * commands, import_paths for files and folders and import_text for pasted text, and build the
 * expected skipped entries. Each test starts from a fresh TestApp, and most also from a fresh
 * temporary directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "postman/import_sources.h"
#include "postman/import_test_support.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace qd::test {
namespace {

namespace fs = std::filesystem;

Json importPaths(TestApp& app, const std::vector<std::string>& paths) {
  return app.ok("import_paths", Json{{"paths", paths}});
}

Json importText(TestApp& app, const std::string& text) {
  return app.ok("import_text", Json{{"text", text}});
}

Json skipped(const std::string& source, const std::string& reason) {
  return Json{{"source", source}, {"reason", reason}};
}

// Gathers each collection entry's source, in report order.
std::vector<std::string> collectionSources(const Json& report) {
  std::vector<std::string> out;
  for (const auto& entry : report["collections"]) out.push_back(entry["source"]);
  return out;
}

TEST(ImportPipeline, EmptyPathListGivesAnEmptyReportWithKeysInOrder) {
  TestApp app;
  Json report = importPaths(app, {});
  // Even with no input, every report key is present and in this order.
  EXPECT_EQ(dumpJson(report),
            R"({"collections":[],"environments":[],"skipped":[],"unsupported":[],"warnings":[],)"
            R"("warningsTruncated":0,"documents":0})");
}

TEST(ImportPipeline, NotJsonIsReportedOnlyWhenChosen) {
  TestApp app;
  TempDir dir;
  writeFile(dir.file("notes.txt"), "just notes");
  fs::create_directory(dir.file("work"));
  writeFile(dir.file("work/notes.txt"), "just notes");
  writeFile(dir.file("bundle.zip"), makeZip({{"notes.txt", "just notes"}}));

  // A non-JSON file chosen directly is skipped with a reason. The same file inside a folder or an
  // archive is passed over silently, and documents stays 0.
  Json report = importPaths(app, {dir.file("notes.txt"), dir.file("work"), dir.file("bundle.zip")});
  EXPECT_EQ(report["skipped"], Json::array({skipped("notes.txt", "Not a JSON or ZIP file")}));
  EXPECT_EQ(report["documents"], 0);

  // Pasted text of white space alone is also reported as neither JSON nor ZIP.
  Json pasted = importText(app, "  \n ");
  EXPECT_EQ(pasted["skipped"], Json::array({skipped("Pasted text", "Not a JSON or ZIP file")}));
}

TEST(ImportPipeline, OversizedFilesAreReportedWhenChosenAndPassedOverInFolders) {
  TestApp app;
  TempDir dir;
  fs::create_directory(dir.file("work"));
  // Sparse files: the size check happens before anything is read.
  for (const char* name : {"big.json", "work/big.json", "limit.json"}) {
    writeFile(dir.file(name), "");
  }
  fs::resize_file(dir.file("big.json"), postman::kMaxFileSize + 1);
  fs::resize_file(dir.file("work/big.json"), postman::kMaxFileSize + 1);
  // Exactly the limit is accepted (and then read: all zero bytes, not JSON).
  fs::resize_file(dir.file("limit.json"), postman::kMaxFileSize);

  Json report = importPaths(app, {dir.file("big.json"), dir.file("work"), dir.file("limit.json")});
  // The oversized file inside the folder is passed over without an entry.
  EXPECT_EQ(report["skipped"], Json::array({skipped("big.json", "The file is larger than 256 MB"),
                                            skipped("limit.json", "Not a JSON or ZIP file")}));
}

TEST(ImportPipeline, UnreadableInputsNameTheSystemError) {
  TestApp app;
  TempDir dir;
  // The temporary folder itself, given with a trailing slash, holds nothing and adds no entry;
  // only the missing file is skipped.
  Json report = importPaths(app, {dir.file("missing.json"), dir.path() + "/"});
  ASSERT_EQ(report["skipped"].size(), 1u);
  EXPECT_EQ(report["skipped"][0]["source"], "missing.json");
  EXPECT_EQ(report["skipped"][0]["reason"],
            "Cannot read the file: No such file or directory (os error 2)");
  // The root user can read any directory, so the locked case runs only for other users.
  if (geteuid() != 0) {
    fs::create_directory(dir.file("locked"));
    chmod(dir.file("locked").c_str(), 0);
    Json locked = importPaths(app, {dir.file("locked")});
    // Folder sources end with a slash.
    EXPECT_EQ(locked["skipped"][0]["source"], "locked/");
    // Access is restored so TempDir can remove the folder.
    chmod(dir.file("locked").c_str(), 0700);
  }
}

TEST(ImportPipeline, ByteOrderMarkAndWhiteSpaceBeforeTheDocument) {
  TestApp app;
  // A UTF-8 byte order mark and any white space before the document are skipped.
  Json report = importText(app, "\xEF\xBB\xBF \r\n\t" + dumpJson(smallCollection("BOM")));
  ASSERT_EQ(report["collections"].size(), 1u);
  EXPECT_EQ(report["collections"][0]["name"], "BOM");
  EXPECT_EQ(report["collections"][0]["source"], "Pasted text");
  EXPECT_EQ(report["documents"], 1);
}

TEST(ImportPipeline, EmptyArrayAndBrokenJsonCountAsDocuments) {
  TestApp app;
  // Valid JSON that is not a Postman document still counts as one document.
  Json empty = importText(app, " [] ");
  EXPECT_EQ(empty["documents"], 1);
  EXPECT_EQ(empty["skipped"],
            Json::array({skipped("Pasted text", "Not a Postman collection or environment")}));

  Json broken = importText(app, "{garbage");
  EXPECT_EQ(broken["documents"], 1);
  ASSERT_EQ(broken["skipped"].size(), 1u);
  std::string reason = broken["skipped"][0]["reason"];
  EXPECT_EQ(reason.rfind("Broken JSON: ", 0), 0u) << reason;
  // The reason carries the parser's line and column.
  EXPECT_NE(reason.find("line 1 column 2"), std::string::npos) << reason;

  // Nesting is bounded: deeper documents are refused before anything walks them.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(importText(app, nested(128))["skipped"][0]["reason"],
            "Not a Postman collection or environment");
  EXPECT_EQ(importText(app, "\n" + nested(129))["skipped"][0]["reason"],
            "Broken JSON: recursion limit exceeded at line 2 column 129");
  // Brackets inside a string do not count toward nesting.
  EXPECT_EQ(importText(app, R"({"a": "[[[[", "b": 1})")["skipped"][0]["reason"],
            "Not a Postman collection or environment");
}

TEST(ImportPipeline, ArrayElementsAreNumberedAmongTheRecognisedOnes) {
  TestApp app;
  TempDir dir;
  // The number 5 is neither imported nor skipped and takes no index, so Second is [2].
  Json list = Json::array({smallCollection("First"), 5, smallCollection("Second")});
  writeFile(dir.file("list.json"), dumpJson(list));
  Json report = importPaths(app, {dir.file("list.json")});
  ASSERT_EQ(report["collections"].size(), 2u);
  EXPECT_EQ(report["collections"][0]["name"], "First");
  EXPECT_EQ(report["collections"][1]["name"], "Second");
  EXPECT_EQ(collectionSources(report),
            (std::vector<std::string>{"list.json [1]", "list.json [2]"}));
  EXPECT_TRUE(report["skipped"].empty());
  EXPECT_EQ(report["documents"], 1);
}

TEST(ImportPipeline, FolderWalkSkipsDotFilesAndNodeModulesAndSortsByBytes) {
  TestApp app;
  TempDir dir;
  std::string work = dir.file("work");
  for (const char* sub : {"/.git", "/node_modules", "/team", "/.hidden"}) {
    fs::create_directories(work + sub);
  }
  writeFile(work + "/.git/c.json", dumpJson(smallCollection("git")));
  writeFile(work + "/node_modules/c.json", dumpJson(smallCollection("npm")));
  writeFile(work + "/.hidden/c.json", dumpJson(smallCollection("hidden")));
  writeFile(work + "/.dot.json", dumpJson(smallCollection("dot")));
  writeFile(work + "/b.json", dumpJson(smallCollection("b")));
  writeFile(work + "/a.json", dumpJson(smallCollection("a")));
  writeFile(work + "/B.json", dumpJson(smallCollection("B")));
  writeFile(work + "/team/users.json", dumpJson(smallCollection("users")));
  writeFile(work + "/other.json", R"({"hello": "world"})");

  Json report = importPaths(app, {work});
  // Sources are sorted by bytes, so B comes before a and b. Dot files, dot folders and
  // node_modules are left out.
  EXPECT_EQ(collectionSources(report),
            (std::vector<std::string>{"work/B.json", "work/a.json", "work/b.json",
                                      "work/team/users.json"}));
  // A JSON file that is not a Postman document is reported even inside a folder.
  EXPECT_EQ(report["skipped"],
            Json::array({skipped("work/other.json", "Not a Postman collection or environment")}));
}

TEST(ImportPipeline, FoldersDeeperThanSixLevelsAreIgnored) {
  TestApp app;
  TempDir dir;
  std::string path = dir.file("top");
  // Builds top/l1 down to top/l7 with one collection per level; only levels 1 to 6 are imported.
  for (int level = 1; level <= 7; ++level) {
    path += "/l" + std::to_string(level);
    fs::create_directories(path);
    writeFile(path + "/c.json", dumpJson(smallCollection("level " + std::to_string(level))));
  }
  Json report = importPaths(app, {dir.file("top")});
  ASSERT_EQ(report["collections"].size(), 6u);
  EXPECT_EQ(report["collections"][5]["name"], "level 6");
  EXPECT_TRUE(report["skipped"].empty());
}

TEST(ImportPipeline, ArchiveEntriesAreFilteredAndNamedAfterTheArchive) {
  TestApp app;
  TempDir dir;
  std::string coll = dumpJson(smallCollection("Zipped"));
  writeFile(dir.file("export.zip"), makeZip({{"__MACOSX/coll.json", coll},
                                             {".DS_Store", "junk"},
                                             {"inner/.hidden.json", coll},
                                             {"inner/", ""},
                                             {"coll.json", coll},
                                             {"readme.md", "# notes"},
                                             {"caf\x82.json", coll}}));
  Json report = importPaths(app, {dir.file("export.zip")});
  // macOS metadata, dot files, directory entries and non-JSON entries are passed over silently.
  EXPECT_EQ(collectionSources(report),
            (std::vector<std::string>{"export.zip › coll.json", "export.zip › café.json"}));
  EXPECT_TRUE(report["skipped"].empty());
}

TEST(ImportPipeline, NestedArchivesOpenOneLevelDeep) {
  TestApp app;
  std::string coll = dumpJson(smallCollection("Deep"));
  // A ZIP inside a ZIP is opened, but one more level down is reported instead of read.
  std::string level2 = makeZip({{"c.json", coll}});
  std::string level1 = makeZip({{"c.json", coll}, {"more.zip", level2}});
  std::string outer = makeZip({{"inner.zip", level1}});
  Json report = importText(app, outer);
  EXPECT_EQ(collectionSources(report),
            (std::vector<std::string>{"Pasted text › inner.zip › c.json"}));
  EXPECT_EQ(report["skipped"], Json::array({skipped("Pasted text › inner.zip › more.zip",
                                                    "Nested archives are not imported")}));
}

TEST(ImportPipeline, DamagedArchivesAndEntriesAreReported) {
  TestApp app;
  std::string coll = dumpJson(smallCollection("Stored"));
  std::string zip = makeZip({{"a.json", coll, true}, {"b.json", coll, true}});
  // Damage the stored bytes of the first entry only: its CRC no longer matches.
  auto at = zip.find("Stored");
  ASSERT_NE(at, std::string::npos);
  // Changes one byte of the first entry's stored data, so its CRC check fails.
  zip[at] = 'X';
  Json report = importText(app, zip);
  EXPECT_EQ(collectionSources(report), (std::vector<std::string>{"Pasted text › b.json"}));
  ASSERT_EQ(report["skipped"].size(), 1u);
  EXPECT_EQ(report["skipped"][0]["source"], "Pasted text › a.json");
  EXPECT_EQ(report["skipped"][0]["reason"], "Cannot unpack: CRC error");

  // An entry whose directory record claims more than 256 MiB is refused before it is read, also
  // inside an archive that sits in a chosen folder.
  std::string big = makeZip({{"big.json", coll, true}, {"ok.json", coll, true}});
  // Finds the first central directory record. In the ZIP format, offset 24 of that record is the
  // 4-byte uncompressed size.
  auto central = big.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  const unsigned char claimed[4] = {0x01, 0x00, 0x00, 0x10};  // 0x10000001 bytes
  big.replace(central + 24, 4, reinterpret_cast<const char*>(claimed), 4);
  TempDir dir;
  writeFile(dir.file("big.zip"), big);
  // The archive sits inside a chosen folder, so its sources start with the folder name.
  Json oversized = app.ok("import_paths", Json{{"paths", {dir.path()}}});
  std::string folder = fs::path(dir.path()).filename().string();
  EXPECT_EQ(
      oversized["skipped"],
      Json::array({skipped(folder + "/big.zip › big.json", "The file is larger than 256 MB")}));
  EXPECT_EQ(collectionSources(oversized),
            (std::vector<std::string>{folder + "/big.zip › ok.json"}));

  // A 40-byte prefix cannot be opened as an archive at all.
  Json truncated = importText(app, zip.substr(0, 40));
  ASSERT_EQ(truncated["skipped"].size(), 1u);
  std::string reason = truncated["skipped"][0]["reason"];
  EXPECT_EQ(reason.rfind("Cannot open the ZIP archive: ", 0), 0u) << reason;
}

TEST(ImportPipeline, ClassificationOfOtherPostmanDocuments) {
  TestApp app;
  // The archive index at position 1 is neither imported nor skipped, and the v1 forms are numbered
  // after it.
  Json index = {
      {"version", 1}, {"collection", {{"c0ffee", true}}}, {"environment", {{"e1", true}}}};
  Json v1Schema = {{"info", {{"name", "Old"}, {"schema", "https://x/json/collection/v1/"}}}};
  Json v1Requests = {{"name", "Old"}, {"requests", Json::array()}, {"order", Json::array()}};
  Json v1Dump = {{"version", 1}, {"collections", Json::array()}};
  Json list = Json::array({index, v1Schema, v1Requests, v1Dump});
  Json report = importText(app, dumpJson(list));
  const std::string v1 =
      "Postman collection format v1 is not supported. Export it from Postman again as Collection "
      "v2.1.";
  EXPECT_EQ(report["skipped"],
            Json::array({skipped("Pasted text [2]", v1), skipped("Pasted text [3]", v1),
                         skipped("Pasted text [4]",
                                 "Old Postman data dump (v1) is not supported. Export the data "
                                 "again in Postman: Settings → Data → Export Data.")}));
  EXPECT_TRUE(report["collections"].empty());
  EXPECT_TRUE(report["environments"].empty());
}

TEST(ImportPipeline, WrappedCollectionAndDuplicatesByPostmanId) {
  TestApp app;
  Json wrapped = {{"collection", smallCollection("Wrapped", "pm-1")}};
  Json first = importText(app, dumpJson(wrapped));
  ASSERT_EQ(first["collections"].size(), 1u);
  EXPECT_FALSE(first["collections"][0]["duplicate"]);

  Json twice = Json::array({smallCollection("Again", "pm-1"), smallCollection("New", "pm-2"),
                            smallCollection("New", "pm-2"), smallCollection("No id")});
  Json second = importText(app, dumpJson(twice));
  std::vector<bool> duplicates;
  for (const auto& entry : second["collections"]) duplicates.push_back(entry["duplicate"]);
  // pm-1 was stored by the first run, so Again is a duplicate. The second pm-2 duplicates the
  // first one in the same run, and a collection without an id is never marked.
  EXPECT_EQ(duplicates, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM collections WHERE postman_id = 'pm-1'"), 2);
}

TEST(ImportPipeline, RussianTexts) {
  TestApp app;
  app.ok("set_language", Json{{"lang", "ru"}});
  Json list = Json::array(
      {Json{{"info", Json::object()}, {"item", Json::array()}}, Json{{"values", Json::array()}}});
  Json report = importText(app, dumpJson(list));
  EXPECT_EQ(report["collections"][0]["name"], "Коллекция без названия");
  EXPECT_EQ(report["collections"][0]["source"], "Вставленный текст [1]");
  EXPECT_EQ(report["environments"][0]["name"], "Окружение без названия");

  Json broken = importText(app, "{");
  std::string reason = broken["skipped"][0]["reason"];
  EXPECT_EQ(reason.rfind("Повреждённый JSON: ", 0), 0u) << reason;
  // Text that is neither JSON nor ZIP gets its localised reason.
  EXPECT_EQ(importText(app, "x")["skipped"][0]["reason"], "Это не JSON и не ZIP");
}

TEST(ImportPipeline, WarningsStopAtThreeHundred) {
  TestApp app;
  Json items = Json::array();
  // 301 elements that are not objects, each of which produces a warning.
  for (int i = 0; i < 301; ++i) items.push_back(i);
  Json collection = smallCollection("Noisy");
  collection["item"] = items;
  Json report = importText(app, dumpJson(collection));
  // The report keeps 300 warnings and counts the rest in warningsTruncated.
  EXPECT_EQ(report["warnings"].size(), 300u);
  EXPECT_EQ(report["warningsTruncated"], 1);
  EXPECT_EQ(report["warnings"][0], (Json{{"source", "Pasted text"},
                                         {"location", "Noisy"},
                                         {"message", "Skipped an element that is not an object"}}));
}

TEST(ImportPipeline, DatabaseFailureInTheMiddleLeavesNothingOfTheRun) {
  TestApp app;
  TempDir dir;
  for (int i = 0; i < 10; ++i) {
    writeFile(dir.file("c" + std::to_string(i) + ".json"),
              dumpJson(smallCollection("c" + std::to_string(i))));
  }
  writeFile(dir.file("env.json"), R"({"name": "E", "values": []})");
  // The trigger aborts the insert of c5 partway through the run.
  app.state->db.with([](SQLite::Database& db) {
    db.exec(
        "CREATE TRIGGER fail_c5 BEFORE INSERT ON collections WHEN NEW.name = 'c5' "
        "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
  });
  // The whole run fails with the database message, and everything written before c5 is rolled
  // back.
  Json error = app.fails("import_paths", Json{{"paths", {dir.path()}}});
  EXPECT_EQ(error, "Database error: disk trouble");
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM collections"), 0);
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM items"), 0);
  // The globals row always exists, so only non-global environments are counted.
  EXPECT_EQ(countRows(app, "SELECT COUNT(*) FROM environments WHERE is_global = 0"), 0);
  // The lock is still usable and the next run works.
  app.state->db.with([](SQLite::Database& db) { db.exec("DROP TRIGGER fail_c5"); });
  EXPECT_EQ(importPaths(app, {dir.path()})["collections"].size(), 10u);
}

TEST(ImportPipeline, PathsMustBeStrings) {
  TestApp app;
  Json error = app.fails("import_paths", Json{{"paths", Json::array({1})}});
  // Non-string paths are refused, and the error message says a string was expected.
  EXPECT_NE(error.get<std::string>().find("expected a string"), std::string::npos);
}

}  // namespace
}  // namespace qd::test
