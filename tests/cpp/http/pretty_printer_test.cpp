#include "http/pretty_printer.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(PrettyPrinter, ReindentsCompactJson) {
  EXPECT_EQ(prettyPrintJson(R"({"a":1,"b":[],"c":{"d":[true,null,-1.5e+3]},"e":{ }})"),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [],\n"
            "  \"c\": {\n"
            "    \"d\": [\n"
            "      true,\n"
            "      null,\n"
            "      -1.5e+3\n"
            "    ]\n"
            "  },\n"
            "  \"e\": {}\n"
            "}");
}

TEST(PrettyPrinter, ReplacesExistingLayoutAndKeepsStringsVerbatim) {
  std::string input = "[\r\n\t\"x , y\\\" [ } :\" ,\n   \"\\\\\"  ,\"é ✓\"   ]  ";
  EXPECT_EQ(prettyPrintJson(input),
            "[\n  \"x , y\\\" [ } :\",\n  \"\\\\\",\n  \"é ✓\"\n]");
  EXPECT_EQ(prettyPrintJson("  42 "), "42");
  EXPECT_EQ(prettyPrintJson("\"just a string\""), "\"just a string\"");
  EXPECT_EQ(prettyPrintJson(""), "");
}

TEST(PrettyPrinter, LongStringsAndDeepNesting) {
  std::string longText(100000, 'q');
  longText[5000] = '\\';  // escapes the next byte, which is an ordinary letter
  std::string input = "{\"k\":\"" + longText + "\"}";
  EXPECT_EQ(prettyPrintJson(input), "{\n  \"k\": \"" + longText + "\"\n}");

  std::string deep = std::string(100, '[') + "1" + std::string(100, ']');
  std::string out = prettyPrintJson(deep);
  EXPECT_NE(out.find("\n" + std::string(200, ' ') + "1\n"), std::string::npos);
  EXPECT_EQ(out.back(), ']');
}

TEST(PrettyPrinter, GivesUpOnTextThatIsNotJsonLike) {
  const std::string cases[] = {
      "{\"a\":1",          // unclosed
      "[1,2]]",            // extra closer
      "{\"a\":[1}",        // mismatched closer
      "\"unterminated",    // no closing quote
      "\"ends in escape\\",
      "1,2",               // comma outside any bracket
      "{\"a\":tru e!}",    // stray byte in a token
      "<html></html>",
      "{\"a\":\x01}",      // control byte
      "[1 \x0c 2]",        // form feed is not whitespace here
      "{\"a\":1}\xff",
  };
  for (const std::string& input : cases) EXPECT_EQ(prettyPrintJson(input), input) << input;
}

TEST(PrettyPrinter, BareTokensNeedNoSeparatorsAndColonsNeedNoContext) {
  // It re-indents without judging the grammar: these are not JSON but are JSON-like.
  EXPECT_EQ(prettyPrintJson("[1 2]"), "[\n  12\n]");
  EXPECT_EQ(prettyPrintJson("a:b"), "a: b");
}

}  // namespace
}  // namespace qd
