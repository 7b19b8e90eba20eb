/*
 * Round-trips every Postman collection fixture: import, export, re-import the export, then check
 * that the two workspace trees match. A second export of the re-imported collection must equal the
 * first when compared as JSON values. For each fixture a pair file is written recording the export
 * path, the workspace tree and the fixture path. All pair files are then handed to the Node
 * checker, which must report no failures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "export/export_test_support.h"
#include "support/test_app.h"

namespace qd {
namespace {

namespace fs = std::filesystem;

// Every collection among the Postman fixtures.
std::vector<fs::path> collectionFixtures() {
  std::vector<fs::path> out;
  for (const auto& entry :
       fs::directory_iterator(fs::path(QD_SOURCE_DIR) / "tests/fixtures/postman")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Parsing without exceptions turns malformed files into a discarded value, which fails
    // is_object and is skipped.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_object() && parsed.contains("info") && parsed.contains("item")) {
      out.push_back(entry.path());
    }
  }
  // Sorting gives a stable fixture order, because directory iteration order is unspecified.
  std::sort(out.begin(), out.end());
  return out;
}

std::string importOne(test::TestApp& app, const std::string& path) {
  Json report = app.ok("import_paths", {{"paths", {path}}});
  // Each fixture must produce exactly one collection. An empty id is returned on failure so the
  // caller's ASSERT stops this fixture.
  EXPECT_EQ(report["collections"].size(), 1u) << dumpJson(report);
  if (report["collections"].empty()) return {};
  return report["collections"][0]["id"].get<std::string>();
}

TEST(ExportRoundTrip, ImportExportImportGivesTheSameDocuments) {
  auto fixtures = collectionFixtures();
  ASSERT_FALSE(fixtures.empty());
  test::TempDir out;
  std::vector<std::string> pairs;
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.filename().string());
    // Each fixture gets a fresh app, so both imported copies share one workspace and can be read
    // side by side.
    test::TestApp app;
    std::string first = importOne(app, fixture.string());
    ASSERT_FALSE(first.empty());
    std::string exported = out.file(fixture.stem().string() + ".exported.json");
    app.ok("export_collection", {{"id", first}, {"path", exported}});
    std::string second = importOne(app, exported);
    ASSERT_FALSE(second.empty());

    // workspaceTree holds names and data but no ids, so the two copies compare equal despite
    // having different ids.
    Json before = test::workspaceTree(app, first);
    Json after = test::workspaceTree(app, second);
    EXPECT_EQ(dumpJsonPretty(after), dumpJsonPretty(before));

    // Exporting the re-imported collection gives the same content again, ids included.
    std::string again = out.file(fixture.stem().string() + ".again.json");
    app.ok("export_collection", {{"id", second}, {"path", again}});
    // Key order inside a body may move (its text is removed and set again), so the files are
    // compared as values.
    auto firstFile = nlohmann::json::parse(test::readText(exported));
    auto secondFile = nlohmann::json::parse(test::readText(again));
    EXPECT_EQ(secondFile, firstFile) << nlohmann::json::diff(firstFile, secondFile).dump(2);

    pairs.push_back(out.file(fixture.stem().string() + ".pair.json"));
    std::ofstream(pairs.back()) << dumpJson(
        Json{{"export", exported}, {"workspace", before}, {"original", fixture.string()}});
  }
  std::string output;
  EXPECT_TRUE(test::postmanToolingAccepts(pairs, output)) << output;
  // A zero exit is not enough; the checker's summary must also report zero failures.
  EXPECT_NE(output.find(" passed, 0 failed"), std::string::npos) << output;
}

}  // namespace
}  // namespace qd
