/*
 * Checks the nesting-depth guard. firstTooDeep finds the offset of the first bracket or brace that
 * takes the depth past a limit, and positionOf turns an offset into a 1-based line and column.
 * parseJson and parseJsonOrNothing must refuse deep text wherever it stands, while values exactly
 * at the limit must still be read, copied and written.
 */
#include "lib/json_depth.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "lib/app_error.h"
#include "lib/json.h"
#include "lib/lenient_json.h"

namespace qd {
namespace {

// Nests depth empty arrays, so arrays(2) is [[]] and arrays(0) is empty.
std::string arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Nests depth objects under key a around the number 1, so objects(2) is {"a":{"a":1}}.
std::string objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(depth, '}');
  return text;
}

TEST(JsonDepth, FindsTheFirstBracketPastTheLimit) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t limit;
    // The offset firstTooDeep must return, or nullopt when no opener passes limit.
    std::optional<std::size_t> at;
  };
  // In the brace case the { at offset 6 is the third level, one past 2. In the closers case the
  // three ] leave the count at zero, so the [ at offset 4 is the first to reach depth 2.
  const Case cases[] = {
      {"exactly at the limit", arrays(3), 3, std::nullopt},
      {"one past the limit", arrays(4), 3, 3},
      {"braces count like brackets", "{\"a\":[{}]}", 2, 6},
      {"brackets inside strings are ignored", R"(["[[[[", "{{{{"])", 1, std::nullopt},
      {"an escaped quote does not end the string", R"(["\"[[[["])", 1, std::nullopt},
      {"an escaped backslash does", R"(["\\",[[]]])", 2, 7},
      {"closers that were never opened do not lower the count", "]]][[", 1, 4},
      {"siblings do not add up", "[[],[],[]]", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstTooDeep(c.text, c.limit), c.at) << c.name;
  }
  // Without a limit argument kMaxJsonDepth applies, so this text passes, and one more level is
  // flagged at offset kMaxJsonDepth below.
  EXPECT_EQ(firstTooDeep(arrays(kMaxJsonDepth)), std::nullopt);
  for (auto [offset, line, column] : {std::tuple{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {5, 2, 3}}) {
    TextPosition at = positionOf("ab\ncd", static_cast<std::size_t>(offset));
    EXPECT_EQ(at.line, static_cast<std::size_t>(line)) << offset;
    EXPECT_EQ(at.column, static_cast<std::size_t>(column)) << offset;
  }
  EXPECT_EQ(firstTooDeep(arrays(kMaxJsonDepth + 1)), kMaxJsonDepth);
}

// A value 100,000 levels deep followed by another member used to be built and then copied
// recursively when the object grew, which overflowed the stack.
TEST(JsonDepth, ParsingRefusesDeepNestingWhereverItStands) {
  const std::string deep = arrays(100000);
  const std::string deepObjects = objects(100000);
  const std::string texts[] = {
      "{\"key\":" + deep + ",\"value\":\"v\"}",
      "{\"key\":\"k\",\"value\":" + deep + "}",
      "{\"key\":" + deepObjects + ",\"value\":\"v\"}",
      "[" + deep + ",1]",
      deep,
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 16));
    try {
      Json value = parseJson(text);
      ADD_FAILURE() << "accepted";
    } catch (const AppError& error) {
      EXPECT_EQ(error.kind(), AppError::Kind::Json);
      // Only the prefix is matched because the column depends on where the deep value starts in
      // each text.
      EXPECT_NE(error.text().find("Invalid JSON: nesting deeper than 512 levels at line 1 column "),
                std::string::npos)
          << error.text();
    }
    EXPECT_FALSE(parseJsonOrNothing(text).has_value());
  }
  // The same depth inside a string is only text.
  Json quoted = parseJson("{\"key\":\"" + deep + "\",\"value\":1}");
  EXPECT_EQ(quoted["key"].get_ref<const std::string&>().size(), deep.size());
}

TEST(JsonDepth, ValuesAtTheLimitAreReadCopiedAndWritten) {
  // The wrapping object adds one level, so both values are exactly kMaxJsonDepth deep in total.
  for (const auto& inner : {arrays(kMaxJsonDepth - 1), objects(kMaxJsonDepth - 1)}) {
    Json value = parseJson("{\"a\":" + inner + ",\"b\":1}");
    Json copy = value;
    EXPECT_EQ(copy, value);
    // Writing and reading back must not trip the guard at the limit and must give an equal value.
    EXPECT_EQ(parseJson(dumpJson(copy)), value);
  }
  EXPECT_EQ(parseJsonOrNothing("[1]"), Json::array({1}));
  EXPECT_FALSE(parseJsonOrNothing("[1").has_value());
}

}  // namespace
}  // namespace qd
