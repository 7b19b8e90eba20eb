#include "http/pretty_printer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <vector>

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
  EXPECT_EQ(prettyPrintJson(input), "[\n  \"x , y\\\" [ } :\",\n  \"\\\\\",\n  \"é ✓\"\n]");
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
      "{\"a\":1",        // unclosed
      "[1,2]]",          // extra closer
      "{\"a\":[1}",      // mismatched closer
      "\"unterminated",  // no closing quote
      "\"ends in escape\\",
      "1,2",             // comma outside any bracket
      "{\"a\":tru e!}",  // stray byte in a token
      "<html></html>",
      "{\"a\":\x01}",  // control byte
      "[1 \x0c 2]",    // form feed is not whitespace here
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

namespace qd {
namespace {

// The rules written out plainly, byte by byte, to check the fast printer against.
std::string referencePrint(const std::string& in) {
  std::string out;
  std::string closers;
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  auto tokenByte = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  };
  auto delimiter = [&](char c) { return ws(c) || std::strchr("\",:[]{}", c) != nullptr; };
  auto newline = [&] { out += "\n" + std::string(2 * closers.size(), ' '); };
  for (std::size_t i = 0; i < in.size();) {
    char c = in[i];
    if (ws(c)) {
      ++i;
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < in.size() && in[j] != '"') j += in[j] == '\\' ? 2 : 1;
      if (j >= in.size()) return in;
      out.append(in, i, j + 1 - i);
      i = j + 1;
    } else if (c == ',') {
      if (closers.empty()) return in;
      out += ',';
      newline();
      ++i;
    } else if (c == ':') {
      out += ": ";
      ++i;
    } else if (c == '[' || c == '{') {
      char closer = c == '[' ? ']' : '}';
      std::size_t j = i + 1;
      while (j < in.size() && ws(in[j])) ++j;
      out += c;
      if (j < in.size() && in[j] == closer) {
        out += closer;
        i = j + 1;
      } else {
        closers += closer;
        newline();
        ++i;
      }
    } else if (c == ']' || c == '}') {
      if (closers.empty() || closers.back() != c) return in;
      closers.pop_back();
      newline();
      out += c;
      ++i;
    } else {
      std::size_t j = i;
      while (j < in.size() && !delimiter(in[j])) {
        if (!tokenByte(in[j])) return in;
        ++j;
      }
      out.append(in, i, j - i);
      i = j;
    }
  }
  return closers.empty() ? out : in;
}

// Strings of every length around the 16-byte blocks, escapes at every offset, deep nesting past
// the fixed-size indentation, and truncated copies that must come back unchanged.
TEST(PrettyPrinter, MatchesThePlainRulesOnGeneratedDocuments) {
  std::vector<std::string> docs;
  for (int len = 0; len < 40; ++len) {
    for (int esc = -1; esc < len; esc += 5) {
      std::string text(static_cast<std::size_t>(len), 'a');
      if (esc >= 0) text[static_cast<std::size_t>(esc)] = '\\';
      if (!text.empty() && text.back() == '\\') text += '"';
      docs.push_back("{\"k" + std::to_string(len) + "\":\"" + text + "\",\"n\":[1,-2.5e+3]}");
    }
  }
  std::string deep;
  for (int d = 0; d < 70; ++d) deep += d % 2 ? "{\"x\":" : "[ 1 ,";
  deep += "true";
  for (int d = 69; d >= 0; --d) deep += d % 2 ? "}" : "]";
  docs.push_back(deep);
  std::string wide = "[";
  for (int i = 0; i < 20000; ++i) wide += i ? ",0" : "0";  // grows the buffer several times
  docs.push_back(wide + "]");

  std::size_t checked = 0;
  for (const std::string& doc : docs) {
    ASSERT_EQ(prettyPrintJson(doc), referencePrint(doc)) << doc;
    ASSERT_NE(prettyPrintJson(doc), doc);
    for (std::size_t cut = 1; cut < doc.size(); cut += 1 + doc.size() / 7) {
      std::string part = doc.substr(0, cut);
      ASSERT_EQ(prettyPrintJson(part), referencePrint(part)) << part;
      ++checked;
    }
  }
  EXPECT_GT(checked, 500u);
}

}  // namespace
}  // namespace qd
