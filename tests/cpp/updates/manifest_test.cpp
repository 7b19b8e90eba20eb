/*
 * Tests semantic version parsing and ordering, and readManifest. readManifest reads update
 * manifest text and returns an update only when it offers a newer version than the given one for
 * the given platform. For unusable manifests it throws AppError, and the test checks each error
 * text.
 */
#include "updates/manifest.h"

#include <gtest/gtest.h>

#include "lib/app_error.h"
#include "updates/semver.h"

namespace qd {
namespace {

// Returns compareSemVer's result: negative, zero or positive. Tests compare only its sign.
int order(const char* a, const char* b) {
  auto x = parseSemVer(a);
  auto y = parseSemVer(b);
  EXPECT_TRUE(x && y) << a << " / " << b;
  return compareSemVer(*x, *y);
}

TEST(SemVerTest, OrdersVersionsBySemanticVersioningRules) {
  // Each version precedes the next one.
  const char* ascending[] = {"0.1.2",         "0.1.3-alpha",    "0.1.3-alpha.1",
                             "0.1.3-alpha.2", "0.1.3-alpha.10", "0.1.3-alpha.beta",
                             "0.1.3-beta",    "0.1.3-beta.2",   "0.1.3-rc.1",
                             "0.1.3",         "0.1.10",         "0.2.0",
                             "1.0.0",         "10.0.0",         "18446744073709551615.0.0"};
  // Each adjacent pair is checked both ways, so the comparison is shown to be antisymmetric.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(order(ascending[i], ascending[i + 1]), 0)
        << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(order(ascending[i + 1], ascending[i]), 0);
  }
  // A leading "v" is accepted and build metadata after "+" does not affect order.
  EXPECT_EQ(order("0.1.3", "v0.1.3"), 0);
  EXPECT_EQ(order("0.1.3+build.7", "0.1.3+other"), 0);
  EXPECT_EQ(order("1.0.0-rc.1+b", "1.0.0-rc.1"), 0);

  // Each of these is refused: wrong part counts, empty identifiers, dangling separators, outer
  // spaces, a leading minus, an underscore, and a major number one past 2^64−1.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "1.2.x", "1..3", "1.2.3-", "1.2.3-a..b", "1.2.3+", " 1.2.3",
        "1.2.3 ", "-1.2.3", "1.2.3-a_b", "18446744073709551616.0.0"}) {
    EXPECT_FALSE(parseSemVer(bad).has_value()) << bad;
  }
}

// extra is placed inside the platforms object after the linux-x86_64 entry, so a second platform
// would be passed with a leading comma.
std::string manifest(const std::string& version, const std::string& extra = "") {
  return R"({"version":")" + version + R"(","notes":"Fixes","pub_date":"2026-01-02T00:00:00Z",)" +
         R"("platforms":{"linux-x86_64":{"url":"https://dl.example.test/q.tar.gz",)" +
         R"("signature":"sig text"})" + extra + "}}";
}

// Reads text as a manifest for version 0.1.3 on linux-x86_64 and returns the AppError text, or
// "(no error)" when nothing was thrown.
std::string errorOf(const std::string& text) {
  try {
    readManifest(text, "0.1.3", "linux-x86_64");
  } catch (const AppError& error) {
    return error.text();
  }
  return "(no error)";
}

TEST(ManifestTest, OffersOnlyANewerVersionForThisPlatform) {
  auto update = readManifest(manifest("0.2.0"), "0.1.3", "linux-x86_64");
  ASSERT_TRUE(update.has_value());
  EXPECT_EQ(update->version, "0.2.0");
  EXPECT_EQ(update->notes, "Fixes");
  EXPECT_EQ(update->pubDate, "2026-01-02T00:00:00Z");
  EXPECT_EQ(update->url, "https://dl.example.test/q.tar.gz");
  EXPECT_EQ(update->signature, "sig text");

  // Equal, older and a prerelease of the current version all count as not newer.
  for (const char* notNewer : {"0.1.3", "0.1.2", "0.1.3-rc.1", "0.0.9"}) {
    EXPECT_FALSE(readManifest(manifest(notNewer), "0.1.3", "linux-x86_64")) << notNewer;
  }
  // A newer version with no entry for the asked platform offers nothing.
  EXPECT_FALSE(readManifest(manifest("0.2.0"), "0.1.3", "linux-aarch64"));
  // An older manifest need not even list platforms.
  EXPECT_FALSE(readManifest(R"({"version":"0.1.0"})", "0.1.3", "linux-x86_64"));

  // With notes set to null, notes is empty; a missing pub_date becomes an empty string.
  auto noNotes = readManifest(
      R"({"version":"1.0.0","notes":null,"platforms":{"linux-x86_64":{"url":"https://h/a","signature":"s"}}})",
      "0.1.3", "linux-x86_64");
  ASSERT_TRUE(noNotes);
  EXPECT_FALSE(noNotes->notes.has_value());
  EXPECT_EQ(noNotes->pubDate, "");
}

TEST(ManifestTest, RefusesUnusableManifests) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The JSON parser's own message follows the first text, so only prefixes are compared.
  const Case cases[] = {
      {"{", "The update manifest is unreadable: Invalid JSON: "},
      {"[]", "The update manifest is not a JSON object"},
      {R"({"notes":"x"})", "The update manifest has no version"},
      {R"({"version":2})", "The update manifest's \"version\" is not a string"},
      {manifest("2.0"), "The update manifest's version \"2.0\" is not a semantic version"},
      {R"({"version":"1.0.0"})", "The update manifest has no platforms"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h/a"}}})",
       "The update manifest's entry for linux-x86_64 needs a url and a signature"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"http://h/a","signature":"s"}}})",
       "The update download address is not HTTPS: http://h/a"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":"https://h/a"}})",
       "The update manifest's entry for linux-x86_64 is not an object"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(c.text).substr(0, c.error.size()), c.error) << c.text;
  }
}

TEST(ManifestTest, PlatformKeyNamesThisBuild) {
#if defined(__x86_64__) && defined(__linux__)
  EXPECT_EQ(currentPlatformKey(), "linux-x86_64");
#else
  // Other Linux builds must still produce a key that begins with "linux-".
  EXPECT_EQ(currentPlatformKey().rfind("linux-", 0), 0u);
#endif
}

}  // namespace
}  // namespace qd
