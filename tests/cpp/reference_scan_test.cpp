/*
 * Tests findReferences, which lists the {{name}} variable references in a text. It is checked
 * against a JSON fixture of texts with their expected names, and against openings that get
 * rejected.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lib/json.h"
#include "variables/reference_scan.h"

namespace qd {
namespace {

// The fixture is shared with the page's reference finder, so both sides agree on every case.
TEST(ReferenceScan, MatchesEverySharedFixtureCase) {
  std::ifstream file(std::string(QD_SOURCE_DIR) + "/tests/fixtures/variable_references.json");
  ASSERT_TRUE(file) << "fixture missing";
  std::stringstream text;
  text << file.rdbuf();
  Json cases = parseJson(text.str());
  ASSERT_TRUE(cases.is_array());
  // Requiring more than ten cases stops an empty or cut-short fixture from passing trivially.
  ASSERT_GT(cases.size(), 10u);
  for (const auto& c : cases) {
    auto input = c.at("text").get<std::string>();
    EXPECT_EQ(findReferences(input), c.at("names").get<std::vector<std::string>>())
        << "text: " << input;
  }
}

TEST(ReferenceScan, ResumesOneCharacterAfterARejectedOpening) {
  EXPECT_EQ(findReferences("{{a{{b}}"), (std::vector<std::string>{"b"}));
  // In {{{x}}} the opening at the first brace is rejected and the scan retries from the second
  // brace, finding x. Empty braces name nothing.
  EXPECT_EQ(findReferences("{{{x}}}{{y}}"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(findReferences("{{}}").empty());
}

}  // namespace
}  // namespace qd
