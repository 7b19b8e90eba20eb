/*
 * Exercises the cookie store in two ways. The cookie_save, cookie_delete, cookies_clear and
 * cookies_list commands are driven through a TestApp, and mergeJar, listCookies and loadJarLines
 * are called directly on the app's database connection. Each test builds its own TestApp, and
 * rowCount and totalChanges read that app's connection. The save tests pin down how domain, path
 * and name are normalised and how an 'original' key renames a row. The merge fixture seeds three
 * cookies and checks which cookies libcurl hands back become saves or removals, and that a failed
 * merge rolls back.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "http/cookie_jar.h"
#include "http/cookie_print.h"
#include "lib/clock.h"
#include "support/test_app.h"

namespace qd {
namespace {

using test::TestApp;

// Builds the JSON form of a cookie through cookieToJson, so expectations match the serialiser's
// key order and types. The positional fields are domain, includeSubdomains, path, secure, expires,
// name, value and httpOnly, with secure and httpOnly fixed to false. An expires of 0 is the
// session case that cookies_list keeps.
Json cookieJson(const std::string& domain, const std::string& path, const std::string& name,
                const std::string& value = "v", bool sub = false, std::int64_t expires = 0) {
  return cookieToJson({domain, sub, path, false, expires, name, value, false});
}

// Counts raw rows without going through cookies_list, so a test can tell rows that were deleted
// from rows merely left out of a listing.
std::int64_t rowCount(TestApp& app) {
  return app.state->db.with([](qd::Connection& db) {
    return db.execAndGet("SELECT count(*) FROM cookies").getInt64();
  });
}

// Changes since the connection opened: proves a merge that should write nothing wrote nothing.
int totalChanges(TestApp& app) {
  // getTotalChanges counts every row inserted, updated or deleted on this connection. Comparing it
  // before and after a call catches any write, even one that leaves the row count unchanged.
  return app.state->db.with([](qd::Connection& db) { return db.getTotalChanges(); });
}

// One row of the normalisation table: the domain, subdomain flag, path and name sent to
// cookie_save, then the domain, path and name expected back.
struct NormaliseCase {
  const char* domain;
  bool includeSubdomains;
  const char* path;
  const char* name;
  const char* storedDomain;
  const char* storedPath;
  const char* storedName;
};

// Each case gets a fresh app, so the single listed row is that case's cookie. Surrounding
// whitespace is trimmed. Leading dots collapse to one dot when includeSubdomains is true and to
// none when it is false. The domain is lower-cased. A path that is blank or has no leading slash,
// such as "v1", becomes "/". The value keeps its spaces.
TEST(CookieSave, NormalisationTable) {
  const NormaliseCase cases[] = {
      {"  ..Example.COM ", true, "/", "sid", ".example.com", "/", "sid"},
      {"  ..Example.COM ", false, "/", "sid", "example.com", "/", "sid"},
      {"api.test", false, "  /v1 ", " tok\t", "api.test", "/v1", "tok"},
      {"api.test", false, "v1", "a", "api.test", "/", "a"},
      {"api.test", false, "", "b", "api.test", "/", "b"},
      {"ÄPI.test", false, "/", "c", "Äpi.test", "/", "c"},  // ASCII lower-casing only
  };
  for (const NormaliseCase& c : cases) {
    TestApp app;
    Json cookie = {{"domain", c.domain},       {"includeSubdomains", c.includeSubdomains},
                   {"path", c.path},           {"secure", true},
                   {"expires", 4102444800LL},  {"name", c.name},
                   {"value", "  kept as is "}, {"httpOnly", true}};
    // A null original means a plain insert. The command returns the cookie as stored, and
    // cookies_list must then report exactly that.
    Json stored = app.ok("cookie_save", {{"cookie", cookie}, {"original", nullptr}});
    Json expected = {{"domain", c.storedDomain}, {"includeSubdomains", c.includeSubdomains},
                     {"path", c.storedPath},     {"secure", true},
                     {"expires", 4102444800LL},  {"name", c.storedName},
                     {"value", "  kept as is "}, {"httpOnly", true}};
    EXPECT_EQ(stored, expected) << c.domain << " " << c.path << " " << c.name;
    EXPECT_EQ(app.ok("cookies_list"), Json::array({expected}));
  }
}

// Blank after trimming counts as missing. A name of spaces and a tab, or a domain of only spaces
// and dots, fails like an empty one, and none of the four attempts leaves a row.
TEST(CookieSave, BlankDomainOrNameFailsAndWritesNothing) {
  TestApp app;
  for (auto [domain, name] : {std::pair{"example.com", ""}, std::pair{"example.com", " \t "},
                              std::pair{"", "sid"}, std::pair{" ... ", "sid"}}) {
    Json error = app.fails("cookie_save", {{"cookie", cookieJson(domain, "/", name)}});
    EXPECT_EQ(error, "A cookie needs a domain and a name");
  }
  EXPECT_EQ(rowCount(app), 0);
}

// The save that carries original fails validation on its blank name, and the old cookie named by
// original is still listed afterwards.
TEST(CookieSave, FailingSaveLeavesTheOriginalInPlace) {
  TestApp app;
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "old")}});
  Json original = {{"domain", "a.com"}, {"path", "/"}, {"name", "old"}};
  app.fails("cookie_save", {{"cookie", cookieJson("a.com", "/", " ")}, {"original", original}});
  EXPECT_EQ(app.ok("cookies_list").size(), 1u);
}

// A cookie object with no domain, with a fractional expires or with secure as a string is refused
// before anything is written. The first message only has to mention domain.
TEST(CookieSave, MissingDomainFailsWithTheReadersMessage) {
  TestApp app;
  Json error = app.fails("cookie_save", {{"cookie", {{"name", "sid"}}}});
  ASSERT_TRUE(error.is_string());
  EXPECT_NE(error.get<std::string>().find("domain"), std::string::npos) << error;
  app.fails("cookie_save", {{"cookie", {{"domain", "a.com"}, {"name", "n"}, {"expires", 1.5}}}});
  app.fails("cookie_save", {{"cookie", {{"domain", "a.com"}, {"name", "n"}, {"secure", "yes"}}}});
  EXPECT_EQ(rowCount(app), 0);
}

// Saving under a new name, with original pointing at the old key, replaces that row instead of
// adding a second one.
TEST(CookieSave, RenameThroughOriginalLeavesOneRow) {
  TestApp app;
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "old", "1")}});
  Json original = {{"domain", "a.com"}, {"path", "/"}, {"name", "old"}};
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "new", "2")}, {"original", original}});
  EXPECT_EQ(app.ok("cookies_list"), Json::array({cookieJson("a.com", "/", "new", "2")}));
}

// original is compared with stored keys exactly as given. "A.com" does not match the stored
// "a.com", so nothing is removed and the new cookie lands beside the old one, giving two rows.
TEST(CookieSave, OriginalIsMatchedExactlyNotNormalised) {
  TestApp app;
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "old")}});
  Json original = {{"domain", "A.com"}, {"path", "/"}, {"name", "old"}};
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "new")}, {"original", original}});
  EXPECT_EQ(app.ok("cookies_list").size(), 2u);
}

// Re-saving an existing key updates it in place. created_at is forced to 5 so the test can prove
// the update kept it. After the update the list still puts 'first' ahead of 'second'.
TEST(CookieSave, UpdateKeepsCreationTimeAndListOrder) {
  TestApp app;
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "first", "1")}});
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "second", "1")}});
  app.state->db.with([](qd::Connection& db) {
    db.exec("UPDATE cookies SET created_at = 5 WHERE name = 'first'");
  });
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "first", "2")}});
  Json list = app.ok("cookies_list");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "first");
  EXPECT_EQ(list[0]["value"], "2");
  EXPECT_EQ(list[1]["name"], "second");
  auto created = app.state->db.with([](qd::Connection& db) {
    return db.execAndGet("SELECT created_at FROM cookies WHERE name = 'first'").getInt64();
  });
  EXPECT_EQ(created, 5);
}

// Deletion is keyed on domain, path and name together, so the same name under "/p" survives.
// Deleting a key that is already gone still returns null.
TEST(CookieDelete, RemovesExactlyThatKeyAndIgnoresMissingOnes) {
  TestApp app;
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "x")}});
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/p", "x")}});
  EXPECT_EQ(app.ok("cookie_delete", {{"domain", "a.com"}, {"path", "/"}, {"name", "x"}}), nullptr);
  EXPECT_EQ(app.ok("cookie_delete", {{"domain", "a.com"}, {"path", "/"}, {"name", "x"}}), nullptr);
  EXPECT_EQ(app.ok("cookies_list"), Json::array({cookieJson("a.com", "/p", "x")}));
}

// The argument "..example.com" clears both the host-only "example.com" row and the ".example.com"
// subdomain row. It leaves api.example.com and other.org. A null domain then clears every row.
TEST(CookiesClear, ByDomainLeavesSubdomainsAndOtherDomains) {
  TestApp app;
  app.ok("cookie_save", {{"cookie", cookieJson("example.com", "/", "a")}});
  app.ok("cookie_save", {{"cookie", cookieJson("example.com", "/", "b", "v", true)}});
  app.ok("cookie_save", {{"cookie", cookieJson("api.example.com", "/", "c")}});
  app.ok("cookie_save", {{"cookie", cookieJson("other.org", "/", "d")}});
  EXPECT_EQ(app.ok("cookies_clear", {{"domain", "..example.com"}}), nullptr);
  Json left = app.ok("cookies_list");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]["domain"], "api.example.com");
  EXPECT_EQ(left[1]["domain"], "other.org");

  app.ok("cookies_clear", {{"domain", nullptr}});
  EXPECT_EQ(rowCount(app), 0);
}

// A cookie that expired a second ago is deleted from the table. One an hour ahead, a session
// cookie with 0 and a negative expiry all stay, in saving order.
TEST(CookiesList, DropsCookiesThatExpiredASecondAgoAndKeepsSessionOnes) {
  TestApp app;
  std::int64_t now = nowSeconds();
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "gone", "v", false, now - 1)}});
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "later", "v", false, now + 3600)}});
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "session", "v", false, 0)}});
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "negative", "v", false, -10)}});
  Json list = app.ok("cookies_list");
  std::vector<std::string> names;
  for (const Json& c : list) names.push_back(c["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"later", "session", "negative"}));
  EXPECT_EQ(rowCount(app), 3);  // removed from the table, not just hidden
}

// A subdomain cookie saved as "a.com" comes back with a leading dot and TRUE in the seven
// tab-separated fields, with FALSE for secure and 0 for expiry.
TEST(CookieJar, LoadJarLinesAreTheStoredCookiesAsCookieFileLines) {
  TestApp app;
  app.ok("cookie_save", {{"cookie", cookieJson("a.com", "/", "n", "v", true)}});
  auto lines = app.state->db.with([](qd::Connection& db) { return loadJarLines(db); });
  EXPECT_EQ(lines, std::vector<std::string>{".a.com\tTRUE\t/\tFALSE\t0\tn\tv"});
}

// Seeds three cookies through cookie_save before each test. a and c are plain session cookies that
// differ by path. b is dotted, secure and httpOnly, with an expiry far above the default now of
// 1000, so the merge never expires it unless a test changes it.
class CookieMerge : public ::testing::Test {
 protected:
  Cookie a{"a.com", false, "/", false, 0, "a", "1", false};
  Cookie b{".a.com", true, "/", true, 4102444800, "b", "2", true};
  Cookie c{"a.com", false, "/x", false, 0, "c", "3", false};

  void SetUp() override {
    for (const Cookie* cookie : {&a, &b, &c}) {
      app.ok("cookie_save", {{"cookie", cookieToJson(*cookie)}});
    }
  }

  // sent is what was handed to libcurl and back is what libcurl kept afterwards. now defaults to
  // 1000, so expiry decisions never depend on the real clock.
  JarChanges merge(const std::vector<Cookie>& sent, const std::vector<Cookie>& back,
                   std::int64_t now = 1000) {
    return app.state->db.with([&](qd::Connection& db) { return mergeJar(db, sent, back, now); });
  }

  std::vector<Cookie> stored() {
    return app.state->db.with([](qd::Connection& db) { return listCookies(db); });
  }

  TestApp app;
};

// The same cookies come back in another order, so matching must be by key, not position, and no
// write may happen at all.
TEST_F(CookieMerge, AllUnchangedWritesNothing) {
  int before = totalChanges(app);
  JarChanges changes = merge({a, b, c}, {c, b, a});
  EXPECT_EQ(changes.saved, 0);
  EXPECT_EQ(changes.removed, 0);
  EXPECT_EQ(totalChanges(app), before);
}

// c was sent but did not come back, so it is removed. 'new' was not sent, so it is saved. That is
// one of each, and the count stays at three.
TEST_F(CookieMerge, OneNewAndOneDeletedCountsOneEach) {
  Cookie added{"a.com", false, "/", false, 0, "new", "n", false};
  JarChanges changes = merge({a, b, c}, {a, b, added});
  EXPECT_EQ(changes.saved, 1);
  EXPECT_EQ(changes.removed, 1);
  auto now = stored();
  EXPECT_EQ(now.size(), 3u);
  EXPECT_NE(std::find(now.begin(), now.end(), added), now.end());
  EXPECT_EQ(std::find(now.begin(), now.end(), c), now.end());
}

// A changed value and a changed httpOnly flag each count as a save, and b returning with expires
// equal to now counts as a removal. That makes 2 saved and 1 removed, and leaves two rows.
TEST_F(CookieMerge, ChangedValueOrFlagIsSavedAndExpiredComingBackIsRemoved) {
  Cookie changedA = a;
  changedA.value = "changed";
  Cookie flaggedC = c;
  flaggedC.httpOnly = true;
  Cookie expiredB = b;
  expiredB.expires = 1000;  // not later than now: the server expired it
  JarChanges changes = merge({a, b, c}, {changedA, expiredB, flaggedC}, 1000);
  EXPECT_EQ(changes.saved, 2);
  EXPECT_EQ(changes.removed, 1);
  auto now = stored();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_NE(std::find(now.begin(), now.end(), changedA), now.end());
  EXPECT_NE(std::find(now.begin(), now.end(), flaggedC), now.end());
}

// Only cookies in sent can be removed: c is absent from both lists, so it stays stored.
TEST_F(CookieMerge, CookiesNotSentAreNotRemoved) {
  // A cookie the user overrode with a Cookie header was not handed to libcurl; it must survive.
  JarChanges changes = merge({a, b}, {a, b});
  EXPECT_EQ(changes.removed, 0);
  EXPECT_EQ(stored().size(), 3u);
}

// The trigger aborts the insert of 'bad' in a merge that would also delete b and c. The merge must
// raise AppError, keep all three original rows, and leave the connection in autocommit mode with
// no transaction open.
TEST_F(CookieMerge, FailureRollsBackEverything) {
  app.state->db.with([](qd::Connection& db) {
    db.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON cookies WHEN NEW.name = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  Cookie bad{"a.com", false, "/", false, 0, "bad", "x", false};
  EXPECT_THROW(merge({a, b, c}, {a, bad}), AppError);
  EXPECT_EQ(stored().size(), 3u);  // the deletes of b and c were rolled back
  auto inTransaction = app.state->db.with(
      [](qd::Connection& db) { return sqlite3_get_autocommit(db.getHandle()) == 0; });
  EXPECT_FALSE(inTransaction);
}

}  // namespace
}  // namespace qd
