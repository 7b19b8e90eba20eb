/*
 * Tests readJsonQuickly against nlohmann's own parser as the reference. sameTree compares two
 * values strictly (types, key order, NaN and the sign of zero), and agreesWithNlohmann builds on
 * it to check the reader's contract on one text. Hand-picked tricky texts, repeated keys, error
 * messages through parseJson and its fallback, and randomly generated then damaged documents all
 * go through that check.
 */
#include "lib/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lib/app_error.h"

namespace qd {
namespace {

// nlohmann's own reading of text, or nothing when it refuses it.
std::optional<Json> nlohmannRead(std::string_view text) {
  // Any nlohmann exception counts as refusal; the caller only needs to know whether a value came
  // out.
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Equal values with equal types all the way down (== alone treats 1 and 1u and 1.0 as equal) and
// members in the same order.
::testing::AssertionResult sameTree(const Json& a, const Json& b, const std::string& at = "$") {
  // Types are compared first so that the == below never has to bridge integer, unsigned and float.
  if (a.type() != b.type()) {
    return ::testing::AssertionFailure()
           << at << ": type " << jsonTypeName(a) << "/" << static_cast<int>(a.type()) << " vs "
           << jsonTypeName(b) << "/" << static_cast<int>(b.type());
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": member count";
    auto i = a.begin();
    auto j = b.begin();
    // Both iterators advance together; sizes are already equal, so j cannot run past b's end.
    for (; i != a.end(); ++i, ++j) {
      if (i.key() != j.key()) return ::testing::AssertionFailure() << at << ": key order";
      // The path grows as $.key or $[k] so a failure names where the trees part.
      auto inner = sameTree(i.value(), j.value(), at + "." + i.key());
      if (!inner) return inner;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": length";
    for (std::size_t k = 0; k < a.size(); ++k) {
      auto inner = sameTree(a[k], b[k], at + "[" + std::to_string(k) + "]");
      if (!inner) return inner;
    }
    return ::testing::AssertionSuccess();
  }
  // NaN never equals itself, so two NaNs of the same float type count as the same.
  if (a.is_number_float() && std::isnan(a.get<double>()) && std::isnan(b.get<double>())) {
    return ::testing::AssertionSuccess();
  }
  if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
  // 0.0 and -0.0 compare equal, so the sign is checked separately once the values match.
  if (a.is_number_float() && std::signbit(a.get<double>()) != std::signbit(b.get<double>())) {
    return ::testing::AssertionFailure() << at << ": sign of zero";
  }
  return ::testing::AssertionSuccess();
}

// The reader's one promise: never accept what nlohmann refuses, and never read a value
// differently. Giving up on valid text is allowed (it costs only speed).
::testing::AssertionResult agreesWithNlohmann(std::string_view text) {
  auto expected = nlohmannRead(text);
  auto quick = readJsonQuickly(text);
  // A refused text passes only if the quick reader also gave nothing.
  if (!expected) {
    if (quick) return ::testing::AssertionFailure() << "accepted what nlohmann refuses";
    return ::testing::AssertionSuccess();
  }
  // An accepted text the quick reader gave up on passes; one it read must match exactly.
  if (!quick) return ::testing::AssertionSuccess();
  return sameTree(*quick, *expected);
}

struct Case {
  const char* name;
  std::string text;
  // Whether the quick reader itself must read it (true) or must give up (false); giving up on
  // an error is always required.
  bool quick;
};

// nested(2) is [[1]]: depth brackets around a single number.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + "1" +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonReader, AgreesWithNlohmannOnTrickyText) {
  std::vector<Case> cases = {
      {"empty containers", "{}", true},
      {"white space all around", " \t\r\n[ {\"a\" : [ ] } , { } ]\r\n ", true},
      {"literals", "[true,false,null]", true},
      {"literal cut short", "[tru]", false},
      {"literal of another case", "True", false},
      {"small integers", "[0,1,-1,-0,42,-42]", true},
      {"int64 and uint64 limits", "[9223372036854775807,-9223372036854775808,18446744073709551615]",
       true},
      {"past uint64 becomes a double", "18446744073709551616", true},
      {"past int64 becomes a double", "-9223372036854775809", true},
      {"very long integer", "123456789012345678901234567890123456789", true},
      {"fractions and exponents", "[1.5,-1.5e10,1E2,1e-2,1e+2,0.0,-0.0,0.1,3.141592653589793238]",
       true},
      {"largest double", "1.7976931348623157e308", true},
      {"smallest normal double", "2.2250738585072014e-308", true},
      {"overflowing double", "1e400", false},
      {"underflowing double", "[1e-400,5e-324]", false},
      {"leading zero", "01", false},
      {"lone minus", "-", false},
      {"minus then space", "- 1", false},
      {"plus sign", "+1", false},
      {"bare fraction", ".5", false},
      {"dot without digits", "1.", false},
      {"exponent without digits", "1e", false},
      {"exponent sign without digits", "1e+", false},
      {"simple escapes", R"(["\"\\\/\b\f\n\r\t"])", true},
      {"unicode escapes", R"(["\u0000","\u00e9\u20AC","\u001f"])", true},
      {"surrogate pair", R"("\ud83d\ude00")", true},
      {"surrogate pair, upper-case hex", R"("\uD83D\uDE00")", true},
      {"lone high surrogate", R"("\ud83d")", false},
      {"high surrogate then letter", R"("\ud83dx")", false},
      {"high surrogate then other escape", R"("\ud83d\u0041")", false},
      {"lone low surrogate", R"("\ude00")", false},
      {"short unicode escape", R"("\u12")", false},
      {"bad hex digit", R"("\u12g4")", false},
      {"unknown escape", R"("\x41")", false},
      {"raw UTF-8", "\"é€😀 привет\"", true},
      {"broken two-byte sequence", "\"\xC3\x28\"", false},
      {"overlong slash", "\"\xC0\xAF\"", false},
      {"overlong three bytes", "\"\xE0\x80\xAF\"", false},
      {"encoded surrogate", "\"\xED\xA0\x80\"", false},
      {"past U+10FFFF", "\"\xF4\x90\x80\x80\"", false},
      {"truncated sequence", "\"\xE2\x82\"", false},
      {"lone continuation byte", "\"a\x80z\"", false},
      {"byte 0xFF", "\"\xFF\"", false},
      {"raw control character", "\"a\x01z\"", false},
      {"raw tab in a string", "\"a\tb\"", false},
      {"raw new line in a string", "\"a\nb\"", false},
      {"unterminated string", "\"abc", false},
      {"escape at the end", "\"abc\\", false},
      {"specials at 16-byte seams",
       "[\"0123456789abcde\\\"\",\"0123456789abcdef\\n\",\"0123456789abcdefg\\u0041\","
       "\"0123456789abcdeé\",\"0123456789abcdef\"]",
       true},
      {"control character after 16 plain bytes", "\"0123456789abcdef\x02\"", false},
      {"repeated key keeps first place, last value", R"({"a":1,"b":2,"a":{"c":3}})", true},
      {"empty text", "", false},
      {"only white space", " \n", false},
      {"unclosed object", "{", false},
      {"unclosed array", "[1,", false},
      {"trailing comma in array", "[1,]", false},
      {"trailing comma in object", R"({"a":1,})", false},
      {"missing comma", "[1 2]", false},
      {"missing colon", R"({"a" 1})", false},
      {"number as key", "{1:2}", false},
      {"text after the value", "[1]x", false},
      {"second value", "[1] [2]", false},
      {"NUL after the value", std::string("{}\0", 3), false},
      {"byte order mark", "\xEF\xBB\xBF{}", false},
      {"nesting of 128", nested(128), true},
      {"nesting past the quick limit", nested(kMaxQuickDepth + 1), false},
  };
  // More members than the linear key search handles, with repeats.
  std::string wide = "{";
  // Keys cycle through k0 to k44 (i % 45), so the last 15 members repeat k0 to k14 with new
  // values, giving 45 distinct keys.
  for (int i = 0; i < 60; ++i) {
    if (i > 0) wide += ',';
    wide += "\"k" + std::to_string(i % 45) + "\":" + std::to_string(i);
  }
  wide += '}';
  cases.push_back({"wide object with repeated keys", wide, true});

  // Each text must both agree with nlohmann and be read or left by the quick reader exactly as its
  // quick flag says.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(agreesWithNlohmann(c.text));
    EXPECT_EQ(readJsonQuickly(c.text).has_value(), c.quick);
  }
}

TEST(JsonReader, RepeatedKeysAndNumberTypesMatchNlohmann) {
  // A repeated key keeps the place of its first appearance but the last value, so a comes first
  // with 3.
  Json wide = *readJsonQuickly(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(wide.dump(), R"({"a":3,"b":2})");
  Json numbers = *readJsonQuickly("[1,-1,18446744073709551616,1.0]");
  // A non-negative integer reads as unsigned, a negative one as signed, 2^64 no longer fits and
  // becomes a double, and 1.0 stays a double.
  EXPECT_TRUE(numbers[0].is_number_unsigned());
  EXPECT_TRUE(numbers[1].is_number_integer() && !numbers[1].is_number_unsigned());
  EXPECT_TRUE(numbers[2].is_number_float());
  EXPECT_TRUE(numbers[3].is_number_float());
}

// parseJson falls back to nlohmann for everything the quick reader leaves, so every error keeps
// nlohmann's message and position.
TEST(JsonReader, ParseErrorsKeepNlohmannsMessageAndPosition) {
  const std::vector<std::string> broken = {
      "{garbage",           "[1,]", "{\"a\":1,}", "\"\xC3\x28\"", "\"\\ud83d\"", "1e400",
      "{\n  \"a\": tru\n}", "",     "[1] x"};
  for (const auto& text : broken) {
    SCOPED_TRACE(text);
    // The expected message is nlohmann's own error passed through throwJsonError, the same
    // conversion parseJson must end up with.
    std::string expected;
    try {
      Json accepted = Json::parse(text);
      FAIL() << "nlohmann accepted it: " << accepted.dump();
    } catch (const nlohmann::json::exception& error) {
      try {
        throwJsonError(error, text);
      } catch (const AppError& converted) {
        expected = converted.text();
      }
    }
    try {
      Json accepted = parseJson(text);
      ADD_FAILURE() << "parseJson accepted it: " << accepted.dump();
    } catch (const AppError& error) {
      EXPECT_EQ(error.text(), expected);
    }
  }
  try {
    Json accepted = parseJson("{\n  \"a\": tru\n}");
  } catch (const AppError& error) {
    EXPECT_NE(error.text().find(" at line 3 column 1"), std::string::npos) << error.text();
  }
}

TEST(JsonReader, ValidTextTheQuickReaderLeavesStillParses) {
  // parseJson must still return these valid texts when the quick reader leaves them: the reader
  // test expects it to give up past kMaxQuickDepth, on the underflowing 1e-400 and on a byte order
  // mark.
  EXPECT_TRUE(parseJson(nested(static_cast<int>(kMaxJsonDepth))).is_array());
  EXPECT_TRUE(sameTree(parseJson("[1e-400]"), Json::parse("[1e-400]")));
  // The non-negative 1 is expected as unsigned, as nlohmann reads it, and sameTree checks that
  // type too.
  EXPECT_TRUE(sameTree(parseJson("\xEF\xBB\xBF{\"a\":1}"), Json{{"a", 1u}}));
}

// Random documents, written by nlohmann and then damaged byte by byte: the quick reader must
// agree with nlohmann on every one.
TEST(JsonReader, AgreesWithNlohmannOnRandomDocumentsAndDamagedText) {
  // A fixed seed makes every round reproducible.
  std::mt19937 random(20261215);
  // Returns a value in 0 to n-1; n must be positive.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> pieces = {
      "a", "é", "😀", "\"", "\\", "\n", "\x01", "\x7f", "0123456789abcdef", "\xC3", "\xE2\x82\xAC",
      " "};
  // Builds a random value; from depth 5 on only scalars (cases 0 to 4) are picked, so nesting
  // stops there.
  std::function<Json(int)> value = [&](int depth) -> Json {
    switch (depth > 4 ? pick(5) : pick(7)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        // random() gives a 32-bit value, so this spans -2^31 to 2^31 - 1.
        return static_cast<std::int64_t>(random()) - (1LL << 31);
      case 3:
        return static_cast<double>(random()) / 7.0;
      case 4: {
        std::string s;
        // Up to five pieces, some of them broken UTF-8 such as a lone \xC3, which is why the dump
        // below replaces invalid bytes.
        for (int i = pick(6); i > 0; --i) s += pieces[static_cast<std::size_t>(pick(12))];
        return s;
      }
      case 5: {
        Json a = Json::array();
        for (int i = pick(4); i > 0; --i) a.push_back(value(depth + 1));
        return a;
      }
      default: {
        Json o = Json::object();
        // Only five key names, so later members often overwrite earlier ones.
        for (int i = pick(4); i > 0; --i) o["k" + std::to_string(pick(5))] = value(depth + 1);
        return o;
      }
    }
  };
  const std::string damage = "{}[]\",:\\0-.eE \xC3\x80u";
  for (int round = 0; round < 1500; ++round) {
    // Either compact or indented by one space, so the reader sees white space in both forms.
    std::string text =
        value(0).dump(pick(2) == 0 ? -1 : 1, ' ', false, nlohmann::json::error_handler_t::replace);
    SCOPED_TRACE(text);
    ASSERT_TRUE(agreesWithNlohmann(text));
    // Up to three edits pile up on the same text, and each damaged version is checked; the empty
    // check keeps pick from being called with zero.
    for (int edit = 0; edit < 3 && !text.empty(); ++edit) {
      std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
      switch (pick(3)) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, 1,
                      damage[static_cast<std::size_t>(pick(static_cast<int>(damage.size())))]);
          break;
        default:
          text[at] = damage[static_cast<std::size_t>(pick(static_cast<int>(damage.size())))];
      }
      ASSERT_TRUE(agreesWithNlohmann(text)) << "damaged: " << text;
    }
  }
}

}  // namespace
}  // namespace qd
