#include "http/pretty_printer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cctype>
#include <cstring>
#include <limits>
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

#include <random>

namespace qd {
namespace {

// A compact document with every kind of byte the printer treats apart: escapes (a quote, a
// backslash, runs of them), structural bytes and whitespace inside strings, empty pairs with and
// without whitespace, non-ASCII text, control bytes inside a string, and numbers.
const std::string kTemplate =
    "{\"id\":12,\"s\":\"a\\\"b\\\\\",\"t\":\"x , : [ ] { } \\\\\\\"\",\"e\":[ ],\"o\":{\n},"
    "\"n\":[-1.5e+3,true,false,null],\"u\":\"caf\xc3\xa9 \x01\\u00e9\",\"d\":[[{\"k\":[]}]],"
    "\"w\" : [ 1 , 2 ]\r\n}";

// Places the template at every offset of the 64-byte blocks the printer reads, inside a longer
// document, so that strings, escapes and structural bytes straddle block edges; also cuts it at
// every length (almost all of which must come back unchanged).
TEST(PrettyPrinter, MatchesThePlainRulesAtEveryBlockOffset) {
  std::size_t printed = 0;
  for (std::size_t pad = 0; pad < 140; ++pad) {
    const std::string inputs[] = {
        std::string(pad, ' ') + kTemplate,
        "[\"" + std::string(pad, 'p') + "\"," + kTemplate + "]",
        "{\"k\":" + std::string(pad % 70, '[') + kTemplate + std::string(pad % 70, ']') + "}",
    };
    for (const std::string& input : inputs) {
      const std::string out = prettyPrintJson(input);
      ASSERT_EQ(out, referencePrint(input)) << input;
      printed += out != input;
    }
  }
  EXPECT_EQ(printed, 3 * 140u);

  std::size_t givenBack = 0;
  for (std::size_t len = 0; len <= 200 && len <= kTemplate.size(); ++len) {
    const std::string cut = kTemplate.substr(0, len);
    ASSERT_EQ(prettyPrintJson(cut), referencePrint(cut)) << cut;
    givenBack += prettyPrintJson(cut) == cut;
  }
  EXPECT_GT(givenBack, 100u);
}

// Runs of 0 to 6 backslashes just before a quote, ending on every byte around a block edge: an
// odd run escapes the quote, an even one does not.
TEST(PrettyPrinter, BackslashRunsBeforeQuotesAtBlockEdges) {
  std::size_t printed = 0, givenBack = 0;
  for (std::size_t before = 40; before < 140; ++before) {
    for (std::size_t run = 0; run <= 6; ++run) {
      const std::string text = std::string(before, 'a') + std::string(run, '\\');
      for (const std::string& input : {"[\"" + text + "\",\"b\"]", "[\"" + text + "\"]",
                                       "{\"" + text + "\":{\"" + text + "\":1}}"}) {
        const std::string out = prettyPrintJson(input);
        ASSERT_EQ(out, referencePrint(input)) << input;
        (out == input ? givenBack : printed) += 1;
      }
    }
  }
  EXPECT_GT(printed, 500u);
  EXPECT_GT(givenBack, 300u);
}

std::string randomSpace(std::mt19937& rng) {
  static const char* const kSpaces[] = {"", "", "", " ", "\n  ", "\t", "\r\n", "    "};
  return kSpaces[rng() % std::size(kSpaces)];
}

std::string randomString(std::mt19937& rng) {
  static const char* const kPieces[] = {
      "a",    "bc",  " ",       ",",        ":",    "[",
      "]",    "{",   "}",       "\xc3\xa9", "\x01", "\\\\",
      "\\\"", "\\n", "\\u00e9", "\\\\\\\"", "\t",   "long text with more than a few words"};
  std::string s = "\"";
  for (std::size_t n = rng() % 12; n > 0; --n) s += kPieces[rng() % std::size(kPieces)];
  return s + "\"";
}

void randomValue(std::mt19937& rng, std::string& out, int depth) {
  static const char* const kTokens[] = {"0",       "-12",  "3.25",  "1e+9",
                                        "-1.5E-3", "true", "false", "null"};
  const unsigned kind = depth > 6 ? rng() % 2 : rng() % 4;
  if (kind == 0) {
    out += kTokens[rng() % std::size(kTokens)];
  } else if (kind == 1) {
    out += randomString(rng);
  } else {
    const bool object = kind == 2;
    out += object ? '{' : '[';
    for (std::size_t n = rng() % 5, i = 0; i < n; ++i) {
      if (i > 0) out += randomSpace(rng) + ",";
      out += randomSpace(rng);
      if (object) out += randomString(rng) + randomSpace(rng) + ":" + randomSpace(rng);
      randomValue(rng, out, depth + 1);
    }
    out += randomSpace(rng);
    out += object ? '}' : ']';
  }
}

// Random JSON-like documents, as they are and with one byte changed, inserted or removed, or
// cut short: the printer and the plain rules agree on every one, and both outcomes (printed,
// given back) occur often.
TEST(PrettyPrinter, MatchesThePlainRulesOnRandomAndDamagedDocuments) {
  static const char kBytes[] = {'"',  '\\', '{', '}',    '[',    ']',    ',',    ':',    ' ',
                                '\n', 'x',  '1', '\x01', '\x0c', '\x7f', '\x80', '\xff', '/'};
  std::mt19937 rng(20240611);
  std::size_t printed = 0, givenBack = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string doc = randomSpace(rng);
    randomValue(rng, doc, 0);
    doc += randomSpace(rng);
    std::vector<std::string> inputs{doc};
    if (!doc.empty()) {
      std::string changed = doc, inserted = doc, removed = doc;
      changed[rng() % doc.size()] = kBytes[rng() % sizeof kBytes];
      inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(rng() % doc.size()),
                      kBytes[rng() % sizeof kBytes]);
      removed.erase(rng() % doc.size(), 1);
      inputs.insert(inputs.end(), {changed, inserted, removed, doc.substr(0, rng() % doc.size())});
    }
    for (const std::string& input : inputs) {
      const std::string out = prettyPrintJson(input);
      ASSERT_EQ(out, referencePrint(input)) << input;
      (out == input ? givenBack : printed) += 1;
    }
  }
  EXPECT_GT(printed, 4000u);
  EXPECT_GT(givenBack, 4000u);
}

// Whitespace between an opener and its closer is looked past: runs long enough to cross block
// edges and the 4 KiB batches the input is read in, inside and outside strings.
TEST(PrettyPrinter, EmptyPairsWithLongWhitespaceInside) {
  for (std::size_t n : {std::size_t{1}, std::size_t{62}, std::size_t{63}, std::size_t{64},
                        std::size_t{65}, std::size_t{4093}, std::size_t{4100}, std::size_t{9000}}) {
    const std::string spaces(n, ' '), lines(n, '\n');
    const std::string input = "{\"a\":[" + spaces + "],\"b\":{" + lines + "},\"c\":[" + spaces +
                              "1" + lines + "],\"d\":\"" + spaces + "\"" + spaces + "}";
    const std::string expected =
        "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1\n  ],\n  \"d\": \"" + spaces + "\"\n}";
    ASSERT_EQ(prettyPrintJson(input), expected) << n;
    ASSERT_EQ(prettyPrintJson(input), referencePrint(input)) << n;
    const std::string unclosed = "[" + spaces;
    EXPECT_EQ(prettyPrintJson(unclosed), unclosed) << n;
  }
}

// Large outputs move to bigger buffers while being written (an output far larger than the
// input's estimate, nested deeper than the fixed-size indentation copies reach).
TEST(PrettyPrinter, OutputsMuchLargerThanTheirInput) {
  std::string deep;
  for (int i = 0; i < 1500; ++i) deep += "[1,";
  deep += "2";
  for (int i = 0; i < 1500; ++i) deep += "]";
  std::string wide = "[";
  for (int i = 0; i < 200000; ++i) wide += i ? ",[[0,{\"a\":[1]}]]" : "[[0,{\"a\":[1]}]]";
  wide += "]";
  for (const std::string& input : {deep, wide}) {
    const std::string out = prettyPrintJson(input);
    ASSERT_EQ(out, referencePrint(input));
    EXPECT_GT(out.size(), 3 * input.size());
  }
}

// Output budget: printed text that would outgrow it is given back unchanged, exactly at the
// budget it is still printed; in the middle of a batch, past a partial last block, in deep and in
// flat text alike.
TEST(PrettyPrinter, GivesTheInputBackWhenThePrintedFormWouldOutgrowTheBudget) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "[1,";
  deep += "2" + std::string(300, ']');
  std::string flat = "[";
  for (int i = 0; i < 5000; ++i) flat += i ? ",{\"a\":1}" : "{\"a\":1}";
  flat += "]";
  for (const std::string& input : {deep, flat, std::string("{\"a\":[1,2]}")}) {
    SCOPED_TRACE(input.substr(0, 12));
    const std::string printed = prettyPrintJson(input);
    ASSERT_NE(printed, input);
    EXPECT_EQ(prettyPrintJson(input, printed.size()), printed);
    EXPECT_EQ(prettyPrintJson(input, printed.size() - 1), input);
    EXPECT_EQ(prettyPrintJson(input, printed.size() / 2), input);
    EXPECT_EQ(prettyPrintJson(input, 0), input);
  }
  EXPECT_EQ(prettyPrintBudget(1000), 8000u + 16 * 1024 * 1024);
  EXPECT_EQ(prettyPrintBudget(std::numeric_limits<std::size_t>::max() / 4),
            std::numeric_limits<std::size_t>::max());
}

// A limited print is the start of the whole one. It stops once it has the bytes asked for, so
// what lies past the input it read is never judged: damage far down leaves the top printed,
// while damage inside what was read gives the input back, cut.
TEST(PrettyPrinter, APrefixIsTheStartOfTheWholePrintAndStopsOnceItIsLongEnough) {
  std::string flat = "[";
  for (int i = 0; i < 20000; ++i) flat += i ? ",{\"a\":[1,\"x, y\"]}" : "{\"a\":[1,\"x, y\"]}";
  flat += "]";
  const std::string printed = prettyPrintJson(flat);
  ASSERT_NE(printed, flat);
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{4097}, std::size_t{100000},
        printed.size() - 1, printed.size(), printed.size() + 1, kAll}) {
    EXPECT_EQ(prettyPrintJsonPrefix(flat, limit), printed.substr(0, limit)) << limit;
  }

  const std::string damagedLate = flat + "]";
  EXPECT_EQ(prettyPrintJson(damagedLate), damagedLate);
  EXPECT_EQ(prettyPrintJsonPrefix(damagedLate, 1000), printed.substr(0, 1000));
  EXPECT_EQ(prettyPrintJsonPrefix(damagedLate, kAll), damagedLate);
  const std::string damagedEarly = "[1}" + flat;
  EXPECT_EQ(prettyPrintJsonPrefix(damagedEarly, 1000), damagedEarly.substr(0, 1000));
  EXPECT_EQ(prettyPrintJsonPrefix("not json at all", 3), "not");
}

// 200 KB of brackets nested 100,000 deep would print to about 20 GB; the printer stops at its
// budget, without asking for more than a small part of that.
TEST(PrettyPrinter, DeeplyNestedBodiesComeBackRawWithinTheBudget) {
  for (std::size_t depth : {std::size_t{20000}, std::size_t{100000}}) {
    const std::string input = std::string(depth, '[') + std::string(depth, ']');
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(prettyPrintJson(input), input);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is in KiB: the budget is about 18 MB here; allow the sanitizer's own overhead.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << depth;
  }
}

}  // namespace
}  // namespace qd

#include "http/pretty_print_size.h"

namespace qd {
namespace {

// The length found without printing, and the print handed out in pieces, against the whole
// print: a length means the print succeeds and is that long; no length means it gives the input
// back. `printedCount` and `givenBack` count both outcomes.
void expectSizeAndPiecesMatch(const std::string& input, std::size_t budget, std::size_t pieceSize,
                              std::size_t& printedCount, std::size_t& givenBack) {
  const std::string whole = prettyPrintJson(input, budget);
  const std::optional<std::size_t> size = prettyPrintedSize(input, budget);
  if (!size) {
    ASSERT_EQ(whole, input) << "no length for a text that prints: " << input;
    ++givenBack;
    return;
  }
  ASSERT_EQ(*size, whole.size()) << input;
  std::string joined;
  std::vector<std::size_t> sizes;
  ASSERT_TRUE(prettyPrintJsonInPieces(input, pieceSize,
                                      [&](SharedBytes piece) {
                                        sizes.push_back(piece.size());
                                        joined += piece.view();
                                      }))
      << "a length for a text that does not print: " << input;
  ASSERT_EQ(joined, whole) << input;
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) ASSERT_GE(sizes[i], pieceSize) << input;
  if (!sizes.empty()) {
    ASSERT_GT(sizes.back(), 0u);
  }
  ++printedCount;
}

TEST(PrettyPrintedSize, MatchesThePrintOnRandomDamagedAndBlockEdgeDocuments) {
  static const char kBytes[] = {'"', '\\', '{', '}', '[', ']', ',', ':', ' ', '\n', 'x', '\x01'};
  std::mt19937 rng(7031);
  std::size_t printedCount = 0, givenBack = 0;
  const auto check = [&](const std::string& input) {
    expectSizeAndPiecesMatch(input, prettyPrintBudget(input.size()), 1 + rng() % 200, printedCount,
                             givenBack);
  };
  for (int round = 0; round < 2000; ++round) {
    std::string doc = randomSpace(rng);
    randomValue(rng, doc, 0);
    doc += randomSpace(rng);
    check(doc);
    if (doc.empty()) continue;
    std::string changed = doc, inserted = doc, removed = doc;
    changed[rng() % doc.size()] = kBytes[rng() % sizeof kBytes];
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(rng() % doc.size()),
                    kBytes[rng() % sizeof kBytes]);
    removed.erase(rng() % doc.size(), 1);
    for (const std::string& input :
         {changed, inserted, removed, doc.substr(0, rng() % doc.size())}) {
      check(input);
    }
  }
  for (std::size_t pad = 0; pad < 140; ++pad) {
    check(std::string(pad, ' ') + kTemplate);
    check("[\"" + std::string(pad, 'p') + "\"," + kTemplate + "]");
    check("{\"k\":" + std::string(pad % 70, '[') + kTemplate + std::string(pad % 70, ']') + "}");
    check(kTemplate.substr(0, std::min(pad, kTemplate.size())));
  }
  for (std::size_t n : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                        std::size_t{4100}, std::size_t{9000}}) {
    const std::string spaces(n, ' ');
    check("{\"a\":[" + spaces + "],\"b\":{" + spaces + "},\"c\":[" + spaces + "1],\"d\":\"" +
          spaces + "\"" + spaces + "}");
    check("[" + spaces);
    check("[" + spaces + "}");
  }
  for (const char* text : {"", "42", "  42 ", "a:b", "[1 2]", "1,2", "[1,2]]", "\"open",
                           "\"ends in escape\\", "{\"a\":[1}", "[1 \x0c 2]", "{}", "[ ]"}) {
    check(text);
  }
  EXPECT_GT(printedCount, 2500u);
  EXPECT_GT(givenBack, 2500u);
}

// Deep nesting (indentation past the fixed-size copies), a wide document of many pieces, and the
// budget: exactly the printed length still prints, one byte less gives the input back.
TEST(PrettyPrintedSize, LargeDeepAndBudgetedDocuments) {
  std::string deep;
  for (int i = 0; i < 700; ++i) deep += "[1,{\"k\":";
  deep += "2";
  for (int i = 0; i < 700; ++i) deep += "}]";
  std::string wide = "[";
  for (int i = 0; i < 100000; ++i) wide += i ? ", {\"a\" : [1, \"x, y\"], \"b\":{}}" : "{}";
  wide += "]";
  std::size_t printedCount = 0, givenBack = 0;
  for (const std::string& input : {deep, wide}) {
    const std::string printed = prettyPrintJson(input);
    ASSERT_NE(printed, input);
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 20,
                                  printed.size(), printed.size() + 1}) {
      expectSizeAndPiecesMatch(input, prettyPrintBudget(input.size()), pieceSize, printedCount,
                               givenBack);
    }
    EXPECT_EQ(prettyPrintedSize(input, printed.size()), printed.size());
    EXPECT_EQ(prettyPrintedSize(input, printed.size() - 1), std::nullopt);
    EXPECT_EQ(prettyPrintedSize(input, 0), std::nullopt);
  }
  EXPECT_EQ(printedCount, 10u);
  EXPECT_EQ(givenBack, 0u);

  // Handed out in pieces, a text found not JSON-like late says so.
  std::size_t handed = 0;
  EXPECT_FALSE(prettyPrintJsonInPieces(wide + "]", 4096,
                                       [&](SharedBytes piece) { handed += piece.size(); }));
  EXPECT_GT(handed, 0u);
}

}  // namespace
}  // namespace qd
