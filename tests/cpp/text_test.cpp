/*
 * Checks the UTF-8 helpers and ASCII trimming against tables of inputs and expected outputs. Each
 * case carries a name or its input, so a failure shows which row broke.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/text.h"
#include "lib/utf8.h"

namespace qd {
namespace {

// U+FFFD, the replacement character, in its three-byte UTF-8 form.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

std::string replaced(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += kReplacement;
  return out;
}

TEST(Utf8, LossyDecodingReplacesEachMaximalInvalidSubpartOnce) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // One replacement stands for each maximal invalid subpart. A truncated but well-begun sequence
  // such as E2 82 becomes one. C0 can never start a valid character, so C0 AF becomes two. ED A0
  // 80 encodes a surrogate, so A0 is not allowed after ED and all three bytes are replaced
  // separately.
  const Case cases[] = {
      {"valid text is kept", "abc \xD0\xB6 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "abc \xD0\xB6 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"stray byte",
       "a\xFF"
       "b",
       "a" + replaced(1) + "b"},
      {"lone continuation bytes", "\x80\x80", replaced(2)},
      {"truncated character before text", "\xE2\x82x", replaced(1) + "x"},
      {"truncated character at the end", "x\xF0\x9F\x98", "x" + replaced(1)},
      {"overlong form", "\xC0\xAF", replaced(2)},
      {"surrogate", "\xED\xA0\x80", replaced(3)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", replaced(4)},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8Lossy(c.in), c.out) << c.name;
    // An input is valid exactly when lossy decoding leaves it unchanged, so one table checks both
    // functions.
    EXPECT_EQ(isValidUtf8(c.in), c.in == c.out) << c.name;
  }
}

TEST(Utf8, SequenceLengthDecodesOneCharacter) {
  char32_t decoded = 0;
  EXPECT_EQ(utf8SequenceLength("\xE2\x82\xAC rest", &decoded), 3u);
  EXPECT_EQ(decoded, U'\u20AC');
  EXPECT_EQ(utf8SequenceLength("\xF0\x9F\x98\x80", &decoded), 4u);
  EXPECT_EQ(decoded, U'\U0001F600');
  // An incomplete sequence and an empty input both give length 0.
  EXPECT_EQ(utf8SequenceLength("\xE2\x82"), 0u);
  EXPECT_EQ(utf8SequenceLength(""), 0u);
  // "ok" is 2 bytes and D0 B6 is one 2-byte character, giving 4; the prefix stops at FF.
  EXPECT_EQ(validUtf8Prefix("ok\xD0\xB6\xFFmore"), 4u);
}

TEST(Text, TrimAsciiRemovesAsciiWhiteSpaceOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t\r\n\f\vvalue \t\r\n\f\v", "value"},
      {"inner  space", "inner  space"},
      {"   ", ""},
      {"", ""},
      // No-break space is not ASCII white space: protocols never pad with it.
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trimAscii(in), out) << in;
}

}  // namespace
}  // namespace qd
