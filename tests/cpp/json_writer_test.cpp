/*
 * Checks that writeJson and writeJsonString produce exactly the bytes of nlohmann's compact dump
 * with invalid UTF-8 replaced. nlohmannText is the reference and quickText runs the writer under
 * test; fixed cases cover numbers, escapes and broken UTF-8, and random byte strings cover the
 * rest. Both writers append to an existing string.
 */
#include "lib/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace qd {
namespace {

std::string nlohmannText(const Json& value) {
  // Compact output with invalid UTF-8 replaced, the form writeJson must match byte for byte.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string quickText(const Json& value) {
  std::string out;
  writeJson(out, value);
  return out;
}

TEST(JsonWriter, WritesTheSameBytesAsNlohmann) {
  std::string controls;
  // Every byte from 0x00 to 0x1F, then DEL, quote, backslash and slash.
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += "\x7f\"\\/";
  const std::vector<std::pair<const char*, Json>> cases = {
      {"literals", Json::array({nullptr, true, false})},
      {"empty containers", Json::array({Json::array(), Json::object(), ""})},
      {"integer limits", Json::array({std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::uint64_t>::max(), 0, -0})},
      {"doubles", Json::array({0.1, -0.0, 1e300, 5e-324, 1.0, 123456.789, -2.5e-7})},
      {"doubles that are not numbers",
       Json::array({std::nan(""), std::numeric_limits<double>::infinity()})},
      {"every control character and the escaped ones", controls},
      {"valid UTF-8", "é€😀 привет"},
      {"lone continuation byte", "a\x80z"},
      {"truncated sequence", "ab\xE2\x82"},
      {"truncated sequence then ASCII", "\xE2\x82xyz"},
      {"overlong form", "\xC0\xAF"},
      {"encoded surrogate", "\xED\xA0\x80!"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"byte 0xFF between text", "0123456789abcdef\xFFghij"},
      {"specials at 16-byte seams",
       Json::array({"0123456789abcde\"", "0123456789abcdef\n", "0123456789abcdefg\\",
                    "0123456789abcdeé", std::string("0123456789abcdef\0x", 18)})},
      {"keys escaped like strings",
       Json{{"a\"b", 1}, {"\n", 2}, {"é", 3}, {"bad\xC3", 4}, {"", 5}}},
      {"nested", Json{{"a", Json::array({Json{{"b", Json::array({1, "x", nullptr})}}})}}},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(quickText(value), nlohmannText(value));
  }
}

TEST(JsonWriter, AppendsToWhatIsThere) {
  std::string out = "prefix:";
  // writeJson must add after the existing text rather than replace it.
  writeJson(out, Json{{"k", "bad\xFF"}});
  EXPECT_EQ(out, "prefix:" + nlohmannText(Json{{"k", "bad\xFF"}}));
  out = "[";
  // A lone lead byte written as a string must come out as nlohmann writes it.
  writeJsonString(out, "\xC3");
  EXPECT_EQ(out, "[" + nlohmannText(Json("\xC3")));
}

TEST(JsonWriter, RandomBytesWriteTheSameAsNlohmann) {
  std::mt19937 random(1215);
  const std::string alphabet =
      "ab\"\\\n\x01\x7f\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xFF\xED\xA0";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Up to 39 bytes from a mix of valid and broken UTF-8 sequences.
    for (auto n = random() % 40; n > 0; --n) text += alphabet[random() % alphabet.size()];
    // The same text as key and as value checks both escaping paths in one document.
    Json value = Json{{text, text}};
    ASSERT_EQ(quickText(value), nlohmannText(value)) << round;
  }
}

}  // namespace
}  // namespace qd
