#include <gtest/gtest.h>

#include <fstream>

#include "export/export_test_support.h"
#include "openapi/openapi_test_support.h"

namespace qd::test {
namespace {

// Collections made from OpenAPI descriptions and HAR captures export as Postman v2.1 files that
// Postman's own collection library reads back as the same requests, and that import again as the
// same documents.
TEST(ConvertedRoundTrip, ExportedCollectionsReadBackAsTheSameRequests) {
  TempDir out;
  std::vector<std::string> pairs;
  for (const char* fixture : {"openapi/petstore-3.0.yaml", "openapi/shop-3.1.json",
                              "openapi/legacy-2.0.json", "har/browser.har", "har/proxy.har"}) {
    SCOPED_TRACE(fixture);
    TestApp app;
    Json report = app.ok("import_paths", Json{{"paths", {fixtureFile(fixture)}}});
    ASSERT_EQ(report["collections"].size(), 1u);
    std::string first = report["collections"][0]["id"];
    std::string stem = std::filesystem::path(fixture).stem().string();
    std::string exported = out.file(stem + ".exported.json");
    app.ok("export_collection", {{"id", first}, {"path", exported}});

    Json again = app.ok("import_paths", Json{{"paths", {exported}}});
    ASSERT_EQ(again["collections"].size(), 1u);
    Json before = workspaceTree(app, first);
    Json after = workspaceTree(app, again["collections"][0]["id"]);
    EXPECT_EQ(dumpJsonPretty(after), dumpJsonPretty(before));
    EXPECT_GT(before["items"].size(), 0u);

    pairs.push_back(out.file(stem + ".pair.json"));
    std::ofstream(pairs.back()) << dumpJson(Json{{"export", exported}, {"workspace", before}});
  }
  std::string output;
  EXPECT_TRUE(postmanToolingAccepts(pairs, output)) << output;
  EXPECT_NE(output.find(" passed, 0 failed"), std::string::npos) << output;
}

}  // namespace
}  // namespace qd::test
