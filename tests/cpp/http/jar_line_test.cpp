/*
 * Tests formatJarLine and parseJarLine, which convert between a Cookie and one tab-separated
 * cookie-file line, and parseJarLines over a list of lines. It covers the seven fields in order
 * and the "#HttpOnly_" prefix on httpOnly cookies. It also checks how expiry text is read, which
 * words count as TRUE, and which lines are skipped as non-cookies. Failure output prints cookies
 * as jar lines through PrintTo.
 */
#include <gtest/gtest.h>

#include <limits>

#include "http/cookie_print.h"
#include "http/jar_line.h"

namespace qd {
namespace {

// Fields are written as they are: a tab inside the value and a negative expiry appear unchanged.
TEST(JarLine, FormatsTheSevenFieldsWithTheHttpOnlyPrefix) {
  Cookie plain{"example.com", false, "/", false, 0, "sid", "abc", false};
  EXPECT_EQ(formatJarLine(plain), "example.com\tFALSE\t/\tFALSE\t0\tsid\tabc");

  Cookie flagged{".example.com", true, "/api", true, -5, "tok", "a\tb", true};
  EXPECT_EQ(formatJarLine(flagged), "#HttpOnly_.example.com\tTRUE\t/api\tTRUE\t-5\ttok\ta\tb");
}

// The round trip holds for an empty path or value, for tabs inside the value (the last field takes
// the rest of the line) and for both int64 extremes.
TEST(JarLine, ParsesEveryFieldAndRoundTrips) {
  std::vector<Cookie> cookies = {
      {"example.com", false, "/", false, 0, "sid", "abc", false},
      {".example.com", true, "/a/b", true, 1999999999, "n", "", true},
      {"h", false, "", false, std::numeric_limits<std::int64_t>::min(), "x", "tabs\tin\tvalue",
       false},
      {"h", false, "/", true, std::numeric_limits<std::int64_t>::max(), "x", " spaced ", true},
  };
  for (const Cookie& cookie : cookies) {
    auto parsed = parseJarLine(formatJarLine(cookie));
    ASSERT_TRUE(parsed) << formatJarLine(cookie);
    EXPECT_EQ(*parsed, cookie) << formatJarLine(cookie);
  }
}

struct LineCase {
  const char* line;
  bool isCookie;
  std::int64_t expires = 0;
  bool httpOnly = false;
};

// A cookie line needs seven fields with a non-empty domain and name. A line starting with '#' is a
// comment unless it starts with "#HttpOnly_". Expiry text that isn't a plain, optionally signed
// decimal fitting int64 reads as 0 without rejecting the line: 'soon', empty, '+-42', '12x', ' 12'
// and one past INT64_MAX.
TEST(JarLine, ParsingTable) {
  const LineCase cases[] = {
      {"a.com\tFALSE\t/\tFALSE\t0\tn\tv", true, 0},
      {"a.com\tFALSE\t/\tFALSE\t0\tn", false},      // six fields
      {"a.com\tFALSE\t/\tFALSE\t0\t\tv", false},    // empty name
      {"\tFALSE\t/\tFALSE\t0\tn\tv", false},        // empty domain
      {"# Netscape HTTP Cookie File", false},       // comment
      {"#a.com\tFALSE\t/\tFALSE\t0\tn\tv", false},  // any other comment
      {"", false},
      {"#HttpOnly_a.com\tFALSE\t/\tFALSE\t7\tn\tv", true, 7, true},
      {"#HttpOnly_\tFALSE\t/\tFALSE\t7\tn\tv", false},  // prefix but no domain
      {"a.com\tFALSE\t/\tFALSE\tsoon\tn\tv", true, 0},  // not a number
      {"a.com\tFALSE\t/\tFALSE\t\tn\tv", true, 0},      // empty expiry
      {"a.com\tFALSE\t/\tFALSE\t+42\tn\tv", true, 42},
      {"a.com\tFALSE\t/\tFALSE\t-42\tn\tv", true, -42},
      {"a.com\tFALSE\t/\tFALSE\t+-42\tn\tv", true, 0},
      {"a.com\tFALSE\t/\tFALSE\t12x\tn\tv", true, 0},
      {"a.com\tFALSE\t/\tFALSE\t 12\tn\tv", true, 0},
      {"a.com\tFALSE\t/\tFALSE\t9223372036854775807\tn\tv", true, INT64_MAX},
      {"a.com\tFALSE\t/\tFALSE\t9223372036854775808\tn\tv", true, 0},  // overflow
      {"a.com\tFALSE\t/\tFALSE\t-9223372036854775808\tn\tv", true, INT64_MIN},
  };
  for (const LineCase& c : cases) {
    auto parsed = parseJarLine(c.line);
    ASSERT_EQ(parsed.has_value(), c.isCookie) << c.line;
    if (!parsed) continue;
    EXPECT_EQ(parsed->expires, c.expires) << c.line;
    EXPECT_EQ(parsed->httpOnly, c.httpOnly) << c.line;
  }
}

// Only "true" in any letter case sets a flag. "1", "yes" and "TRUE " with a trailing space all
// read as false.
TEST(JarLine, FlagsAreTrueOnlyForTheWordTrueInAnyCase) {
  auto flags = [](const char* sub, const char* secure) {
    auto cookie = parseJarLine(std::string("a.com\t") + sub + "\t/\t" + secure + "\t0\tn\tv");
    EXPECT_TRUE(cookie);
    return std::pair{cookie->includeSubdomains, cookie->secure};
  };
  EXPECT_EQ(flags("TRUE", "true"), std::pair(true, true));
  EXPECT_EQ(flags("tRuE", "True"), std::pair(true, true));
  EXPECT_EQ(flags("FALSE", "yes"), std::pair(false, false));
  EXPECT_EQ(flags("1", "TRUE "), std::pair(false, false));
}

// Parsing normalises nothing: letter case, a path with no slash, and spaces around name and value
// are kept.
TEST(JarLine, FieldsAreTakenAsTheyAre) {
  auto cookie = parseJarLine(".Sub.Example.com\tTRUE\tno-slash\tFALSE\t0\t name \t v ");
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->domain, ".Sub.Example.com");
  EXPECT_EQ(cookie->path, "no-slash");
  EXPECT_EQ(cookie->name, " name ");
  EXPECT_EQ(cookie->value, " v ");
}

// Comments and unparseable lines are skipped without error, and the remaining cookies keep their
// order.
TEST(JarLine, ListParsingSkipsWhatIsNotACookie) {
  auto cookies = parseJarLines(std::vector<std::string>{
      "# comment", "a.com\tFALSE\t/\tFALSE\t0\tn\tv", "broken", "b.com\tTRUE\t/\tTRUE\t1\tm\tw"});
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].domain, "a.com");
  EXPECT_EQ(cookies[1].domain, "b.com");
}

}  // namespace
}  // namespace qd
