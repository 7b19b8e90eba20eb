/*
 * Checks readYaml, which returns either a Json value or an error string, under YamlLimits, whose
 * first field bounds nesting depth and second bounds alias expansion. The read and errorOf helpers
 * unwrap one side and record a test failure when the other side comes back. The tests cover scalar
 * typing, key order, aliases and merge keys, first-document-only reading, error messages with
 * positions, and both limits, including depth carried in through an alias.
 */
#include "lib/yaml_reader.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

// Returns the value, or records a failure and returns a null Json, so later checks fail without
// crashing.
Json read(const std::string& text) {
  auto result = readYaml(text);
  if (auto* error = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "unexpected error: " << *error;
    return {};
  }
  return std::get<Json>(result);
}

std::string errorOf(const std::string& text, const YamlLimits& limits = {}) {
  auto result = readYaml(text, limits);
  if (auto* error = std::get_if<std::string>(&result)) return *error;
  ADD_FAILURE() << "read without an error: " << dumpJson(std::get<Json>(result));
  return {};
}

TEST(YamlReader, PlainScalarsFollowTheCoreSchemaAndQuotedOnesStayText) {
  struct Case {
    const char* yaml;
    Json expected;
  };
  // Typed plain scalars, 0x1F to 31 and 0o17 to 15, are converted, while yes, .inf and a date stay
  // text. An integer too large to fit becomes a double, and a missing value or ~ becomes null.
  const Case cases[] = {
      {"v: 3.0.3", "3.0.3"},
      {"v: 2.0", 2.0},
      {"v: '2.0'", "2.0"},
      {"v: 42", 42},
      {"v: -7", -7},
      {"v: 0x1F", 31},
      {"v: 0o17", 15},
      {"v: 1e3", 1000.0},
      {"v: .inf", ".inf"},
      {"v: 123456789012345678901234567890", 123456789012345678901234567890.0},
      {"v: true", true},
      {"v: FALSE", false},
      {"v: yes", "yes"},
      {"v: ~", nullptr},
      {"v:", nullptr},
      {"v: null", nullptr},
      {"v: \"null\"", "null"},
      {"v: |\n  two\n  lines\n", "two\nlines\n"},
      {"v: >-\n  folded\n  text\n", "folded text"},
      {"v: 2024-01-01", "2024-01-01"},
      {"v: [a, 1, {b: c}]", Json::array({"a", 1, Json{{"b", "c"}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    EXPECT_EQ(read(c.yaml), Json({{"v", c.expected}}));
  }
}

TEST(YamlReader, KeysAreTextInDocumentOrder) {
  // Keys 200 and true stay text, and members keep the order they have in the document.
  Json value = read("z: 1\n200: ok\ntrue: yes\na: 2\n");
  EXPECT_EQ(dumpJson(value), R"({"z":1,"200":"ok","true":"yes","a":2})");
}

TEST(YamlReader, AliasesExpandAndMergeKeysKeepTheMappingsOwnMembers) {
  Json value = read(
      "base: &base {a: 1, b: 2}\n"
      "list: &list [x, y]\n"
      "copy: *base\n"
      "merged:\n  b: 9\n  <<: *base\n  c: 3\n"
      "many:\n  <<: [*base, {d: 4}]\n"
      "quoted:\n  '<<': *list\n"
      "again: *list\n");
  EXPECT_EQ(value["copy"], Json({{"a", 1}, {"b", 2}}));
  // The mapping's own b: 9 wins over the merged b: 2.
  EXPECT_EQ(value["merged"], Json({{"b", 9}, {"a", 1}, {"c", 3}}));
  EXPECT_EQ(value["many"], Json({{"a", 1}, {"b", 2}, {"d", 4}}));
  // A quoted '<<' is an ordinary key, not a merge.
  EXPECT_EQ(value["quoted"], Json({{"<<", Json::array({"x", "y"})}}));
  EXPECT_EQ(value["again"], Json::array({"x", "y"}));
}

TEST(YamlReader, OnlyTheFirstDocumentIsRead) {
  EXPECT_EQ(read("---\na: 1\n---\nb: 2\n"), Json({{"a", 1}}));
}

TEST(YamlReader, SyntaxErrorsNameTheirPlace) {
  EXPECT_NE(errorOf("a: [1, 2\nb: 3\n").find(" at line "), std::string::npos);
  std::string error = errorOf("a:\n  b: 1\n c: 2\n");
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(errorOf("a: *nowhere\n").find("unknown alias *nowhere at line 1"), std::string::npos);
  EXPECT_NE(errorOf("? [a, b]\n: c\n").find("as a key is not supported"), std::string::npos);
  EXPECT_EQ(errorOf(""), "the text holds no YAML document");
}

TEST(YamlReader, NestingIsBoundedAlsoWhenAnAliasCarriesDepth) {
  std::string deep;
  // With 129 nested brackets the default depth bound is passed at the 129th bracket, so the error
  // names column 129; 128 still reads.
  for (int i = 0; i < 129; ++i) deep += "[";
  for (int i = 0; i < 129; ++i) deep += "]";
  EXPECT_NE(errorOf(deep).find("recursion limit exceeded at line 1 column 129"), std::string::npos);

  std::string justFits;
  for (int i = 0; i < 128; ++i) justFits += "[";
  for (int i = 0; i < 128; ++i) justFits += "]";
  EXPECT_TRUE(std::holds_alternative<Json>(readYaml(justFits)));

  // Three levels through the alias plus three around it.
  std::string text = "a: &a [[[1]]]\nb: [[*a]]\n";
  EXPECT_TRUE(std::holds_alternative<Json>(readYaml(text, YamlLimits{6, 1000})));
  EXPECT_NE(errorOf(text, YamlLimits{5, 1000}).find("recursion limit exceeded at line 2"),
            std::string::npos);
}

TEST(YamlReader, AliasExpansionIsBounded) {
  // Nine levels of ten aliases each would be a billion strings.
  std::string bomb = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
  for (char level = 'b'; level <= 'i'; ++level) {
    std::string previous(1, static_cast<char>(level - 1));
    bomb += std::string(1, level) + ": &" + level + " [";
    for (int i = 0; i < 10; ++i) bomb += (i ? ", *" : "*") + previous;
    bomb += "]\n";
  }
  EXPECT_NE(errorOf(bomb).find("aliases expand to too many values"), std::string::npos);

  // The same shape two levels deep stays well inside the bound.
  std::string small = "a: &a [1, 2]\nb: [*a, *a, *a]\n";
  EXPECT_EQ(read(small)["b"].size(), 3u);
  // The same document is refused when the expansion bound is lowered to 8.
  EXPECT_NE(errorOf(small, YamlLimits{128, 8}).find("aliases expand to too many values"),
            std::string::npos);
}

}  // namespace
}  // namespace qd
